/*
 * Drives the console the way a script does: a line of text goes in, one line of JSON comes back,
 * and the tests check both the answer and its effect on the clock, the scene and the stored
 * preferences. Most tests go through the fixture's Run, on a virtual clock that makes frame counts
 * and times exact numbers. The tests of whole scripts feed a stream to the console's own Run
 * instead, and small probe components record what the frames did to the scene.
 */
#include "app/console.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/demo_scene.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/render/bitmap.hpp"
#include "engine/runtime/runtime.hpp"
#include "tests/support/shell_run.hpp"

namespace app {
namespace {

using nlohmann::json;

constexpr std::int64_t kStartMs = 631152000000;  // 1990-01-01 UTC

engine::RuntimeOptions VirtualOptions() {
    engine::RuntimeOptions options;
    options.virtualClock = true;
    options.virtualStartUtcMs = kStartMs;
    return options;
}

// A runtime on the virtual clock with the demo scene, an in-memory store and a console.
class ConsoleTest : public ::testing::Test {
  protected:
    // The demo scene is built but no frame has run yet, so a test starts at frame 0 and game time
    // 0.
    ConsoleTest() : runtime_(VirtualOptions()), console_(runtime_, &prefs_) {
        BuildDemoScene(runtime_.scene(), runtime_.tweens());
    }

    // Executes a line that must be answered and returns the parsed answer. A missing answer is
    // recorded as a failure and gives a null value, so the empty optional is not dereferenced. The
    // line break check keeps the rule that one command gives exactly one line, which readers of
    // the output depend on.
    json Run(std::string_view line) {
        const auto answer = console_.Execute(line);
        EXPECT_TRUE(answer.has_value()) << line;
        if (!answer) {
            return json();
        }
        EXPECT_EQ(answer->find('\n'), std::string::npos) << *answer;
        return json::parse(*answer);
    }

    // The order of these members matters: the console is given the runtime and the address of the
    // store, so it is declared last, to be built after them and destroyed before them.
    engine::Runtime runtime_;
    engine::MemoryPrefStore prefs_;
    Console console_;
};

// One command line with the result it must have. Refused lines leave `members` empty, as their
// answers are checked for an error text instead.
struct ShapeCase {
    const char* line;
    bool ok;
    std::vector<const char*> members;  // present in an ok answer
};

TEST_F(ConsoleTest, EveryCommandAnswersOneJsonObjectOfItsShape) {
    // The rows run in order on one console, so the first press, move and release form one gesture.
    // The numeric rows sit at type limits: 2147483648 is one more than a 32-bit int holds, and a
    // float ends near 3.403e38, so 3.4e38 is a position and 3.5e38 is not.
    const ShapeCase cases[] = {
        {"advance 0.5", true, {"frames", "time", "wall"}},
        {"advance 0", true, {"frames", "time", "wall"}},
        {"advance", false, {}},
        {"advance -1", false, {}},
        {"advance soon", false, {}},
        {"advance 1 2", false, {}},
        {"advance nan", false, {}},
        {"advance 1e9", false, {}},
        {"frames 10000001", false, {}},
        {"frames 3", true, {"frames", "time"}},
        {"frames -1", false, {}},
        {"frames 1.5", false, {}},
        {"frames", false, {}},
        {"clock +60", true, {"utcMs", "local"}},
        {"clock -60", true, {"utcMs", "local"}},
        {"clock tomorrow", false, {}},
        {"clock", false, {}},
        {"state", true, {"time"}},
        {"state now", false, {}},
        {"find Demo/Button", true, {"active", "activeInHierarchy", "text", "position", "size"}},
        {"find Demo/NoSuchThing", false, {}},
        {"find", false, {}},
        {"tap Demo/Button", true, {"position"}},
        {"tap Nowhere", false, {}},
        {"press 10 20", true, {"position"}},
        {"move 12.5 20", true, {"position"}},
        {"release 12 20", true, {"position"}},
        {"press 10", false, {}},
        {"move a b", false, {}},
        {"release 1 2 3", false, {}},
        {"press 1e39 -1e39", false, {}},  // beyond a float: no position at all
        {"move 0 3.5e38", false, {}},
        {"release -1e300 0", false, {}},
        {"press 3.4e38 -3.4e38", true, {"position"}},  // far off the screen, still a position
        {"key back", true, {}},
        {"key home", false, {}},
        {"key", false, {}},
        {"log", true, {"lines"}},
        {"log more", false, {}},
        {"screenshot", false, {}},
        {"pref get Missing", true, {"type", "value"}},
        {"pref", false, {}},
        {"pref get", false, {}},
        {"pref get A B", false, {}},
        {"pref set K int", false, {}},
        {"pref set K int x", false, {}},
        {"pref set K int 2147483648", false, {}},
        {"pref set K float 1e39", false, {}},
        {"pref set K bool 1", false, {}},
        {"pref drop K", false, {}},
        {"pause now", false, {}},
        {"quit now", false, {}},
        {"dance", false, {}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.line);
        const json answer = Run(c.line);
        ASSERT_TRUE(answer.is_object());
        // The fallback is the opposite of what is expected, so an answer without an "ok" member
        // fails the check instead of passing by chance.
        EXPECT_EQ(answer.value("ok", !c.ok), c.ok);
        if (c.ok) {
            for (const char* member : c.members) {
                EXPECT_TRUE(answer.contains(member)) << member;
            }
        } else {
            EXPECT_TRUE(answer["error"].is_string());
            EXPECT_FALSE(answer["error"].get<std::string>().empty());
        }
    }
    // The rows include "quit now", which must be refused without ending the session.
    EXPECT_FALSE(console_.quitRequested());
}

TEST_F(ConsoleTest, BlankAndCommentLinesGetNoAnswer) {
    // The lone "\r" is what an empty line leaves when a script has Windows line ends and is split
    // at "\n".
    for (const char* line : {"", "   ", "\t", "# advance 10", "#", "  # indented comment", "\r"}) {
        EXPECT_FALSE(console_.Execute(line).has_value()) << '"' << line << '"';
    }
    // The comment line "# advance 10" contains a real command; a frame count of 0 shows that it
    // was not run.
    EXPECT_EQ(engine::Time::Instance().frameCount(), 0);
}

TEST_F(ConsoleTest, AdvanceRunsFramesOfGameTimeAndMovesTheWallClock) {
    json answer = Run("advance 1");
    // A frame is a sixtieth of a second on the virtual clock, so one second of game time takes 60
    // frames and 1000 ms of wall clock.
    EXPECT_EQ(answer["frames"], 60);
    EXPECT_DOUBLE_EQ(answer["time"].get<double>(), 1.0);
    EXPECT_EQ(engine::Clock::Instance().NowUtcMilliseconds(), kStartMs + 1000);

    // Game time at half speed: twice the frames, twice the wall clock.
    engine::Time::Instance().timeScale(0.5f);
    answer = Run("advance 1");
    EXPECT_EQ(answer["frames"], 120);
    EXPECT_DOUBLE_EQ(answer["time"].get<double>(), 2.0);
    // The first call moved the clock by 1000 ms, and 120 frames at 60 a second add 2000.
    EXPECT_EQ(engine::Clock::Instance().NowUtcMilliseconds(), kStartMs + 3000);

    // With a scale of 0 game time stands still and no number of frames would reach the target, so
    // `advance` is refused. `frames` counts frames and still works: 6 of them take 100 ms, which
    // moves the clock from 3000 to 3100.
    engine::Time::Instance().timeScale(0.0f);
    answer = Run("advance 1");
    EXPECT_FALSE(answer["ok"]);
    answer = Run("frames 6");
    EXPECT_EQ(answer["frames"], 6);
    EXPECT_EQ(engine::Clock::Instance().NowUtcMilliseconds(), kStartMs + 3100);
}

// Frames that take a millisecond of real time each: `advance` answers that real time, which on
// the virtual clock has nothing to do with the game time it ran.
TEST_F(ConsoleTest, AdvanceAnswersTheRealTimeItTook) {
    struct Slow final : engine::Component {
        void Update() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
    };
    runtime_.scene().CreateObject("Slow").AddComponent<Slow>();
    const json answer = Run("advance 2");
    ASSERT_EQ(answer["frames"], 120);
    const double wall = answer["wall"].get<double>();
    // 120 updates that sleep at least 1 ms each take 0.12 s or more. The virtual clock does not
    // wait between frames, so the real time stays well below the 2 s of game time.
    EXPECT_GE(wall, 0.12);
    EXPECT_LT(wall, 2.0) << "the game time ran, not the real time it took";
}

TEST_F(ConsoleTest, ClockMovesTheWallClockOnly) {
    Run("advance 0.5");
    const json answer = Run("clock +3600");
    EXPECT_EQ(answer["utcMs"], kStartMs + 500 + 3600 * 1000);
    EXPECT_EQ(engine::Clock::Instance().NowUtcMilliseconds(), kStartMs + 500 + 3600 * 1000);
    // Half a second of frames and the earlier hour are already on the clock: 500 + 3600000 -
    // 7200500 = -3600000 ms from the start. Fractions of a second count too.
    EXPECT_EQ(Run("clock -7200.5")["utcMs"], kStartMs - 3600 * 1000);
    // Both clock jumps leave game time at the half second that was advanced.
    EXPECT_DOUBLE_EQ(Run("state")["time"].get<double>(), 0.5);
}

TEST_F(ConsoleTest, PrefSetGetDelRoundTrip) {
    struct PrefCase {
        const char* key;
        const char* set;  // after "pref set KEY "
        const char* type;
        json value;
    };
    // The rows share one store and run in order, so the last row finds the int that the first one
    // put under "Coins". A string is everything after the single space that follows its type:
    // inner and trailing spaces stay, and no text at all gives an empty string.
    const PrefCase cases[] = {
        {"Coins", "int -42", "int", -42},
        {"Ratio", "float 0.1", "float", 0.1},
        {"Name", "string two  spaces and a tail ", "string", "two  spaces and a tail "},
        {"Empty", "string", "string", ""},
        {"Coins", "string now text", "string", "now text"},  // another kind replaces
    };
    for (const PrefCase& c : cases) {
        SCOPED_TRACE(c.set);
        EXPECT_TRUE(Run(std::string("pref set ") + c.key + " " + c.set)["ok"]);
        const json got = Run(std::string("pref get ") + c.key);
        EXPECT_EQ(got["type"], c.type);
        // The values are compared exactly. For "Ratio" the answer has to be 0.1 itself; a float
        // merely widened to a double would read 0.10000000149 and fail.
        EXPECT_EQ(got["value"], c.value);
    }
    // Read from the store directly, to show that the command wrote to it and not to something of
    // the console's own.
    EXPECT_EQ(prefs_.GetString("Coins"), "now text");

    EXPECT_EQ(Run("pref del Coins")["deleted"], true);
    // Deleting a key that is not there is no error; only "deleted" tells the two cases apart.
    EXPECT_EQ(Run("pref del Coins")["deleted"], false);
    const json gone = Run("pref get Coins");
    // A missing key has the type "none" and a null value, which sets it apart from a stored empty
    // string.
    EXPECT_EQ(gone["type"], "none");
    EXPECT_TRUE(gone["value"].is_null());
    EXPECT_FALSE(prefs_.HasKey("Coins"));
}

TEST_F(ConsoleTest, TappingTheDemoButtonCountsClicks) {
    json counter = Run("find Demo/Counter");
    EXPECT_EQ(counter["text"], "Clicks: 0");
    const json button = Run("find Demo/Button");
    // The following tests of the pointer rely on this place and size.
    EXPECT_EQ(button["position"], json::array({360, 920}));
    EXPECT_EQ(button["size"], json::array({420, 130}));
    EXPECT_EQ(button["text"], "Tap me");  // its label is a child
    EXPECT_EQ(button["active"], true);

    EXPECT_TRUE(Run("tap Demo/Button")["ok"]);
    EXPECT_EQ(Run("find Demo/Counter")["text"], "Clicks: 1");
    EXPECT_TRUE(Run("tap Demo/Button")["ok"]);
    EXPECT_EQ(Run("find Demo/Counter")["text"], "Clicks: 2");

    // The pointer by hand: a release away from the button is no click; one over it is.
    Run("press 360 920");
    Run("move 360 1200");
    Run("release 360 1200");
    EXPECT_EQ(Run("find Demo/Counter")["text"], "Clicks: 2");
    // Centred on 360,920 and 420 by 130 large, the button reaches from 150 to 570 across and from
    // 855 to 985 down. Both points here lie inside it, so a small slip between press and release
    // still clicks, while 360,1200 above lies outside.
    Run("press 300 900");
    Run("release 310 905");
    EXPECT_EQ(Run("find Demo/Counter")["text"], "Clicks: 3");

    // Tapping the counter label (not a button) changes nothing.
    Run("tap Demo/Counter");
    EXPECT_EQ(Run("find Demo/Counter")["text"], "Clicks: 3");
}

TEST_F(ConsoleTest, FindAndTapStartAtAnyNamedObjectAndRefuseAmbiguousPaths) {
    // The second "Label" makes that name ambiguous on its own, while "Button/Label" and
    // "Panel/Label" still name one object each.
    engine::GameObject& panel = runtime_.scene().Find("Demo")->CreateChild("Panel");
    panel.CreateChild("Label");
    EXPECT_EQ(Run("find Button/Label")["text"], "Tap me");
    EXPECT_TRUE(Run("tap Button")["ok"]);
    EXPECT_EQ(Run("find Counter")["text"], "Clicks: 1");

    const json ambiguous = Run("find Label");
    EXPECT_FALSE(ambiguous["ok"]);
    // The error lists the full path of both candidates, so whoever wrote the script can pick one.
    EXPECT_EQ(ambiguous["error"],
              "find: Label is ambiguous, it names Demo/Button/Label, Demo/Panel/Label");
    const json tap = Run("tap Label");
    EXPECT_FALSE(tap["ok"]);
    EXPECT_EQ(tap["error"],
              "tap: Label is ambiguous, it names Demo/Button/Label, Demo/Panel/Label");
    // The refused tap must not have clicked either candidate: the count is still the 1 from "tap
    // Button".
    EXPECT_EQ(Run("find Counter")["text"], "Clicks: 1");
    EXPECT_EQ(Run("find Panel/Label")["ok"], true);
    // The first part of the path exists here and the last does not; the error names the path as it
    // was typed.
    EXPECT_EQ(Run("find Panel/Nothing")["error"], "find: no object Panel/Nothing");
}

TEST_F(ConsoleTest, InactiveObjectsAreFoundButNotTapped) {
    // Switching off the object itself clears both flags. Further down its parent's parent is
    // switched off instead: the label keeps its own "active" flag and only "activeInHierarchy"
    // turns false.
    runtime_.scene().Find(kDemoButtonPath)->SetActive(false);
    const json found = Run("find Demo/Button");
    EXPECT_EQ(found["active"], false);
    EXPECT_EQ(found["activeInHierarchy"], false);
    EXPECT_FALSE(Run("tap Demo/Button")["ok"]);

    runtime_.scene().Find(kDemoButtonPath)->SetActive(true);
    runtime_.scene().Find("Demo")->SetActive(false);
    const json label = Run("find Demo/Button/Label");
    EXPECT_EQ(label["active"], true);
    EXPECT_EQ(label["activeInHierarchy"], false);
}

TEST_F(ConsoleTest, ScreenshotWritesAPngOfTheFrame) {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's folder, and the removal clears what an earlier run with the same id may have left.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("wumble_console_screenshot_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "frame one.png";  // a path with a space
    Run("frames 2");
    // The path goes into the line without quotes, although it contains a space: the command takes
    // the rest of the line as the file name.
    const json answer = Run("screenshot " + file.string());
    ASSERT_TRUE(answer["ok"]) << answer.dump();
    EXPECT_EQ(answer["file"], file.string());
    const auto image = engine::ReadPng(file.string());
    ASSERT_TRUE(image.has_value());
    // The picture has one pixel per unit of the positions that `find` answers, so the points
    // sampled below can be compared with the button's place.
    EXPECT_EQ(image->width(), 720);
    EXPECT_EQ(image->height(), 1280);
    // The button's blue, away from its label, and the background's navy.
    const engine::Color button = image->ColorAt(360, 870);
    EXPECT_NEAR(button.r, 0x3D / 255.0f, 0.02f);
    EXPECT_NEAR(button.g, 0x8B / 255.0f, 0.02f);
    EXPECT_NEAR(button.b, 1.0f, 0.02f);
    const engine::Color background = image->ColorAt(20, 1000);
    EXPECT_NEAR(background.b, 0x4A / 255.0f, 0.02f);

    // The command does not create missing folders; it answers with an error.
    EXPECT_FALSE(Run("screenshot " + (dir / "missing" / "x.png").string())["ok"]);
    std::filesystem::remove_all(dir);
}

TEST_F(ConsoleTest, LogAnswersLinesSinceTheLastCall) {
    (void)engine::log::TakeRecentLines();
    // Lines logged before this point were taken and dropped above, so they do not appear in the
    // answer below.
    engine::log::Info("console test line");
    json lines = Run("log")["lines"];
    ASSERT_TRUE(lines.is_array());
    // Other code may log in between, so the line is searched for among the answers instead of
    // being expected alone.
    bool seen = false;
    for (const auto& line : lines) {
        seen = seen || line.get<std::string>().find("console test line") != std::string::npos;
    }
    EXPECT_TRUE(seen) << lines.dump();
    // Answering a line also consumes it, so a second call must not bring it back.
    lines = Run("log")["lines"];
    for (const auto& line : lines) {
        EXPECT_EQ(line.get<std::string>().find("console test line"), std::string::npos);
    }
}

TEST_F(ConsoleTest, GameCodeAddsCommandsAndStateMembers) {
    std::vector<std::string> seen;
    // The handler checks its own argument count and returns an error reply, which the console
    // turns into a refused answer like those of its built-in commands.
    console_.Register("drag", [&seen](const CommandLine& line) {
        if (line.args.size() != 2) {
            return Reply::Error("usage: drag A B");
        }
        seen.emplace_back(line.args[0]);
        seen.emplace_back(line.args[1]);
        return Reply::Ok({{"moved", true}});
    });
    // The provider writes the members and the list after it names them. The ordered JSON type
    // keeps them in the order they are written, which the exact texts below rely on.
    console_.AddStateProvider(
        [](nlohmann::ordered_json& state) {
            state["cityName"] = "Shanghai";
            state["coins"] = 600;
        },
        {"cityName", "coins"});
    EXPECT_TRUE(console_.HasCommand("drag"));
    EXPECT_EQ(Run("drag 3 trash")["moved"], true);
    EXPECT_EQ(seen, (std::vector<std::string>{"3", "trash"}));
    EXPECT_FALSE(Run("drag 3")["ok"]);

    // Members keep their order: the providers' first, then the engine's time.
    const std::string state = *console_.Execute("state");
    EXPECT_EQ(state, R"({"ok":true,"cityName":"Shanghai","coins":600,"time":0.0})");
    // Some members alone, still in the providers' order.
    EXPECT_EQ(*console_.Execute("state coins cityName"),
              R"({"ok":true,"cityName":"Shanghai","coins":600,"time":0.0})");
    // One unknown name refuses the whole request, even though "coins" is known; no partial state
    // is answered.
    EXPECT_EQ(*console_.Execute("state coins dialog"),
              R"({"ok":false,"error":"state: no member dialog"})");
}

TEST_F(ConsoleTest, HandlerExceptionsBecomeErrorAnswers) {
    console_.Register(
        "boom", [](const CommandLine&) -> Reply { throw std::runtime_error("broken handler"); });
    const json answer = Run("boom");
    EXPECT_FALSE(answer["ok"]);
    EXPECT_NE(answer["error"].get<std::string>().find("broken handler"), std::string::npos);
    // The console has to stay usable after a handler threw.
    EXPECT_TRUE(Run("state")["ok"]);
}

// Counts quit notices in an int that belongs to the test, so the count can be read after the run
// without touching the component.
class QuitProbe final : public engine::Component {
  public:
    explicit QuitProbe(int& quits) : quits_(quits) {}
    void OnApplicationQuit() override { ++quits_; }

  private:
    int& quits_;
};

TEST_F(ConsoleTest, RunAnswersEachLineAndQuitsAtTheEnd) {
    int quits = 0;
    runtime_.scene().CreateObject("Probe").AddComponent<QuitProbe>(quits);
    // Five lines but three answers: the comment and the empty line get none. The unknown command
    // is answered with an error and the script goes on to "state".
    std::istringstream in("# a script\nframes 2\n\nbogus\nstate\n");
    std::ostringstream out;
    // A refused command does not change the exit code, and the end of the input quits the
    // application just as a "quit" line does.
    EXPECT_EQ(console_.Run(in, out), 0);
    EXPECT_EQ(quits, 1);
    const std::vector<json> answers = wumble::test::JsonLines(out.str());
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_TRUE(answers[0]["ok"]);
    EXPECT_FALSE(answers[1]["ok"]);
    EXPECT_TRUE(answers[2]["ok"]);
}

TEST_F(ConsoleTest, QuitStopsReadingAndQuitsOnce) {
    int quits = 0;
    runtime_.scene().CreateObject("Probe").AddComponent<QuitProbe>(quits);
    // The second line must not be read: had it run, there would be a second answer and a frame
    // count of 6 instead of 1.
    std::istringstream in("quit\nframes 5\n");
    std::ostringstream out;
    EXPECT_EQ(console_.Run(in, out), 0);
    EXPECT_EQ(out.str(), "{\"ok\":true}\n");
    // The quit command and the end of the run must not both send the notice.
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(engine::Time::Instance().frameCount(), 1)
        << "only the frame before the first command";
}

// Counts the starts and updates its object saw by the time a command runs.
class StartProbe final : public engine::Component {
  public:
    void Start() override { started = true; }
    bool started = false;
};

TEST_F(ConsoleTest, AScriptsFirstCommandMeetsAStartedScene) {
    // The scene owns the component; the reference stays usable because the scene outlives the run.
    StartProbe& probe = runtime_.scene().CreateObject("Probe").AddComponent<StartProbe>();
    std::vector<bool> seen;
    // Notes what the probe looks like at the moment the command runs, since checking after the run
    // would not show when Start was called.
    console_.Register("probe", [&](const CommandLine&) {
        seen.push_back(probe.started);
        return Reply::Ok();
    });
    std::istringstream in("probe\n");
    std::ostringstream out;
    EXPECT_EQ(console_.Run(in, out), 0);
    // Start is called by a frame, so `true` here depends on the frame that the console runs before
    // it reads its first line. Without that frame, scripts would meet objects that are not set up
    // yet.
    EXPECT_EQ(seen, std::vector<bool>{true});
}

// Counts the frames whose input carries the back key, as a screen that closes on back does.
class BackProbe final : public engine::Component {
  public:
    explicit BackProbe(int& backs) : backs_(backs) {}
    // Looks at the input of each frame on its own, so a key that stayed set for a second frame
    // would be counted twice.
    void Update() override {
        if (engine::Runtime::Current()->input().backPressed) {
            ++backs_;
        }
    }

  private:
    int& backs_;
};

TEST_F(ConsoleTest, BackKeyReachesOneFrame) {
    int backs = 0;
    runtime_.scene().CreateObject("Probe").AddComponent<BackProbe>(backs);
    Run("frames 2");
    EXPECT_EQ(backs, 0);
    Run("key back");
    // No "frames" command is needed in between: "key back" runs the frame that carries the key.
    EXPECT_EQ(backs, 1);
    Run("frames 3");
    // The three further frames must not see the key again, or one press would close several
    // screens in a row.
    EXPECT_EQ(backs, 1);
}

TEST_F(ConsoleTest, PauseAndResumeAlternate) {
    // A resume needs a pause before it, and a second pause in a row is refused, so the two notices
    // reach the game strictly in turn.
    EXPECT_FALSE(Run("resume")["ok"]);
    EXPECT_TRUE(Run("pause")["ok"]);
    EXPECT_FALSE(Run("pause")["ok"]);
    EXPECT_TRUE(Run("resume")["ok"]);
}

// Built without the fixture because it needs the opposite setup: default runtime options, so no
// virtual clock that could be moved, and no preference store. Both commands have to answer with an
// error instead of failing on what is absent.
TEST(ConsoleWithoutVirtualClock, ClockCommandRefuses) {
    engine::Runtime runtime;
    Console console(runtime, nullptr);
    const json answer = json::parse(*console.Execute("clock +5"));
    EXPECT_FALSE(answer["ok"]);
    EXPECT_FALSE(json::parse(*console.Execute("pref get K"))["ok"]);
}

}  // namespace
}  // namespace app
