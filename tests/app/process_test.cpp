// The built `wumble` program, run as a player or a tester runs it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/render/bitmap.hpp"
#include "tests/support/shell_run.hpp"

// Runs the built program as a separate process, mostly through the shell, feeds console lines to
// its standard input and checks the exit code, the JSON answers, the log and the files it leaves.
// The fixture gives each test a folder; runs within a test share its data and state paths, which
// is how a restart on a saved game is played out. Scripted tests look answers up by position, so
// inserting a command shifts the indexes after it. Tests that must kill or signal a running
// program use Child, which talks to it line by line over pipes, and TestDisplay finds or starts
// the X server for the window run.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using wumble::test::JsonLines;
using wumble::test::Lines;
using wumble::test::Shell;
using Outcome = wumble::test::ShellRun;

// A fresh folder for one test's data and logs, removed afterwards.
class ProcessTest : public ::testing::Test {
  protected:
    // The process id and the test's name keep parallel runs out of each other's folders, and the
    // removal clears what an earlier process with the same id left behind. The data folder is not
    // made here: the program has to create it, with the permissions that DataFolderIsPrivate
    // checks, and a test that wants files in it beforehand makes it first.
    void SetUp() override {
        root_ = fs::temp_directory_path() /
                ("wumble_process_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    // This runs even when an ASSERT ended the test early, so a failed test leaves no folder
    // behind.
    void TearDown() override { fs::remove_all(root_); }

    [[nodiscard]] fs::path DataDir() const { return root_ / "data"; }
    [[nodiscard]] fs::path StateHome() const { return root_ / "state"; }
    // The path holds only for runs started with Env(), or with its state home passed to
    // Child::Spawn; without them the program logs elsewhere and ReadLog() comes back empty.
    [[nodiscard]] fs::path LogFile() const { return StateHome() / "wumble" / "wumble.log"; }

    // The environment prefix of a shell command: logs into this test's folder.
    [[nodiscard]] std::string Env() const {
        // The trailing space lets the assignment stand directly before the program or another
        // assignment. The single quotes keep a path with spaces in one word.
        return "XDG_STATE_HOME='" + StateHome().string() + "' ";
    }
    [[nodiscard]] std::string Script() const {
        // A script of "-" is read from standard input, so callers append further options first and
        // the here-document last.
        return std::string(WUMBLE_BINARY) + " --script - --data-dir '" + DataDir().string() + "'";
    }

    // A log that does not exist yet gives an empty string and no failure.
    // HeadlessRunsUntilTerminatedThenQuits relies on that when it polls for the start line.
    [[nodiscard]] std::string ReadLog() const {
        std::ifstream in(LogFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The lines that get a run past the launch page as a player does: the play button (a first
    // start; on later ones the bar runs by itself and the tap answers an error), the bar and the
    // wait for the resource information (which fails without a game server), and a
    // later start's launch interstitial, closed once its countdown has run (on a first start there
    // is none and the tap answers an error).
    static constexpr const char* kPastLaunch =
        "tap playButton\nlaunch wait\nadvance 5.5\ntap SimulatedAd/Close\n";
    // This must equal the number of commands in kPastLaunch, each of which answers one line. A
    // command added there without raising this count would leave its answer at the front of the
    // list and shift the indexes the tests use.
    static constexpr std::size_t kPastLaunchLines = 4;
    // The answer lines of a run whose script began with kPastLaunch, without those of kPastLaunch.
    static std::vector<std::string> LinesAfterLaunch(const std::string& text) {
        std::vector<std::string> lines = Lines(text);
        if (lines.size() < kPastLaunchLines) {
            // ASSERT macros cannot be used in a function that returns a value, so the failure is
            // recorded and an empty list returned. Callers therefore check the size before they
            // index.
            ADD_FAILURE() << "the run ended before the launch: " << text;
            return {};
        }
        for (std::size_t i = 0; i < kPastLaunchLines; ++i) {
            EXPECT_TRUE(json::accept(lines[i])) << lines[i];
        }
        // Just the second answer, that of the wait for the bar, has to be a success. The taps on
        // the play button and on the ad's close button may rightly answer an error, depending on
        // whether this is a first start.
        EXPECT_EQ(json::parse(lines[1])["ok"], true) << lines[1];
        lines.erase(lines.begin(), lines.begin() + kPastLaunchLines);
        return lines;
    }
    // The answers of those lines.
    static std::vector<json> AnswersAfterLaunch(const std::string& text) {
        return JsonLines(LinesAfterLaunch(text));
    }

    // The shipped assets copied into this test's folder (replacing an earlier copy), the lines of
    // the table CSV/`file` passed through `edit`; a table too short to edit fails the test.
    [[nodiscard]] fs::path AssetsWithTable(
        const std::string& file, const std::function<void(std::vector<std::string>&)>& edit) const {
        const fs::path assets = root_ / "assets";
        // Copying without an overwrite option fails on files that already exist, so a second call
        // in the same test needs the old copy gone.
        fs::remove_all(assets);
        fs::copy(fs::path(WUMBLE_SOURCE_DIR) / "assets", assets, fs::copy_options::recursive);
        const fs::path table = assets / "CSV" / file;
        std::vector<std::string> rows;
        {
            // The inner scope closes the reader before the same path is opened for writing below.
            std::ifstream in(table);
            rows = Lines(std::string(std::istreambuf_iterator<char>(in), {}));
        }
        // More than six lines means that indexes 0 to 6 exist, which covers the edits in these
        // tests: the highest row they touch is rows[5].
        if (rows.size() <= 6) {
            ADD_FAILURE() << file << " has " << rows.size() << " lines";
            return assets;
        }
        edit(rows);
        std::ofstream out(table);
        for (const auto& row : rows) {
            out << row << '\n';
        }
        return assets;
    }
    // A start on `assets` whose script asks for the state; its errors are in its output.
    [[nodiscard]] Outcome StartOn(const fs::path& assets) const {
        // Standard error is folded into the output because a start that fails gives its reason
        // there. The quoted EOF keeps the shell from expanding anything in the script.
        return Shell(Env() + "WUMBLE_ASSETS='" + assets.string() + "' " + Script() +
                     " 2>&1 <<'EOF'\nstate\nEOF\n");
    }

    fs::path root_;
};

TEST_F(ProcessTest, ScriptAnswersEveryCommandWithOneJsonLine) {
    const std::string command = Env() + Script() + " --seed 1234" + R"( <<'EOF'
# a tester's script
advance 1
frames 3

find BoxButton
tap BoxButton
find NoSuchObject
pref set Greeting string hello there
pref get Greeting
clock +60
no-such-command
state
log
EOF
)";
    const Outcome run = Shell(command);
    EXPECT_EQ(run.status, 0);
    const auto lines = Lines(run.out);
    // The comment line and the blank line answer nothing, so the eleven commands give eleven
    // lines. The indexes below count commands, not script lines.
    ASSERT_EQ(lines.size(), 11u) << run.out;
    std::vector<json> answers;
    for (const auto& line : lines) {
        // The check comes before the parse because parse throws on malformed text, which would end
        // the test without showing the line.
        ASSERT_TRUE(json::accept(line)) << line;
        answers.push_back(json::parse(line));
        ASSERT_TRUE(answers.back().is_object()) << line;
        ASSERT_TRUE(answers.back().contains("ok")) << line;
    }
    // Advancing one second runs 60 frames, so the console's time moves in steps of 1/60 s.
    EXPECT_EQ(answers[0]["frames"], 60);
    EXPECT_EQ(answers[2]["active"], true);
    EXPECT_EQ(answers[3]["ok"], true);
    // A command that fails answers ok false and the script carries on: the answers after it still
    // arrive and the exit code stays 0.
    EXPECT_EQ(answers[4]["ok"], false);
    EXPECT_EQ(answers[6]["value"], "hello there");
    EXPECT_FALSE(answers[8]["ok"]);
    EXPECT_TRUE(answers[9]["time"].is_number());
    // Logs go to their file, never to standard output.
    EXPECT_NE(ReadLog().find("wumble: started"), std::string::npos);
    EXPECT_NE(ReadLog().find("seed 1234"), std::string::npos);
    EXPECT_NE(ReadLog().find("wumble: quit"), std::string::npos);
}

// The first command of a script meets the started scene: the launch page of a first start takes
// the tap on its play button, and past its bar the new game's two first pieces merge.
TEST_F(ProcessTest, AScriptsFirstCommandRunsOnAStartedScene) {
    const Outcome run = Shell(Env() + Script() +
                              " --seed 7 <<'EOF'\ntap playButton\nstate\nlaunch wait\ndrag 1 2\n"
                              "state\nEOF\n");
    EXPECT_EQ(run.status, 0);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    EXPECT_EQ(json::parse(lines[0])["ok"], true) << lines[0];
    const json launching = json::parse(lines[1])["launch"];
    // This state was taken after the play tap but before the wait. The page is therefore still
    // shown while its bar runs, yet the tap has already settled the consent.
    EXPECT_EQ(launching["shown"], true) << lines[1];
    EXPECT_EQ(launching["consentNeeded"], false) << lines[1];
    const json drag = json::parse(lines[3]);
    EXPECT_EQ(drag["ok"], true) << lines[3];
    const json state = json::parse(lines[4]);
    EXPECT_EQ(state["launch"]["ended"], true) << lines[4];
    // Dragging slot 1 onto slot 2 merges the two equal pieces: the source slot becomes empty and
    // the target holds one piece of level 2.
    EXPECT_TRUE(state["slots"][1]["piece"].is_null()) << lines[4];
    EXPECT_EQ(state["slots"][2]["piece"]["level"], 2) << lines[4];
}

// The consent's links only log their addresses in a headless run; declining quits as `quit`
// does, before any later line, storing no consent; the next start asks again.
TEST_F(ProcessTest, DeclineQuitsWithoutConsentAndTheLinksOnlyLogHeadless) {
    const Outcome first = Shell(Env() + Script() +
                                " <<'EOF'\ntap privacyText/PrivacyPolicy\nlog\n"
                                "tap privacyText/Decline\nstate\nEOF\n");
    EXPECT_EQ(first.status, 0);
    const auto lines = Lines(first.out);
    // Four commands went in, but the decline ends the run, so the state after it has no answer.
    // The second line is the answer of the log command, where the link's address is looked for.
    ASSERT_EQ(lines.size(), 3u) << "nothing after the decline: " << first.out;
    EXPECT_NE(lines[1].find("browser (headless, not opened): https://wumble.example/legal/privacy"),
              std::string::npos)
        << lines[1];
    EXPECT_EQ(json::parse(lines[2])["ok"], true);
    EXPECT_NE(ReadLog().find("wumble: quit"), std::string::npos);

    const Outcome second =
        Shell(Env() + Script() + " <<'EOF'\npref get GDPR_ACCEPTED\nstate\nEOF\n");
    EXPECT_EQ(second.status, 0);
    const auto again = Lines(second.out);
    ASSERT_EQ(again.size(), 2u) << second.out;
    // The type "none" is the answer for a key that was never stored, which tells a missing consent
    // apart from a stored refusal.
    EXPECT_EQ(json::parse(again[0])["type"], "none");
    EXPECT_EQ(json::parse(again[1])["launch"]["consentNeeded"], true);
}

// Every service of the game is listed with whether the running game installed a provider.
TEST_F(ProcessTest, ServicesListsEveryServiceAndItsProvider) {
    const Outcome run = Shell(Env() + Script() + " <<'EOF'\nservices\nEOF\n");
    EXPECT_EQ(run.status, 0);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    const json answer = json::parse(lines[0]);
    ASSERT_TRUE(answer["services"].is_array()) << lines[0];
    std::map<std::string, bool> installed;
    for (const json& entry : answer["services"]) {
        installed[entry["name"].get<std::string>()] = entry["installed"].get<bool>();
    }
    // Provided by the folders built so far; the others answer their null objects.
    for (const char* name : {"AccountSync", "Ads", "BoardSlots", "Boosts", "CoinLedger",
                             "DeviceInfo", "Experiments", "Notices", "RemoteConfig", "Screens"}) {
        // The lookup with at() throws for a name the console did not list, so a service dropped
        // from the list fails the test just as a missing provider does.
        EXPECT_TRUE(installed.at(name)) << name;
    }
    for (const char* name : {"FortuneCreature", "Tutorial"}) {
        EXPECT_FALSE(installed.at(name)) << name;
    }
}

TEST_F(ProcessTest, ScriptFileAndMissingScript) {
    const fs::path file = root_ / "script.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the program opens it.
    std::ofstream(file) << "frames 2\nquit\nframes 2\n";
    Outcome run = Shell(Env() + std::string(WUMBLE_BINARY) + " --script '" + file.string() +
                        "' --data-dir '" + DataDir().string() + "'");
    EXPECT_EQ(run.status, 0);
    // The second frames command stands after quit and must not run: one answer for the first
    // frames, one for quit.
    EXPECT_EQ(Lines(run.out).size(), 2u) << run.out;

    run = Shell(Env() + std::string(WUMBLE_BINARY) + " --script '" + (root_ / "none").string() +
                "' --data-dir '" + DataDir().string() + "' 2>/dev/null");
    EXPECT_NE(run.status, 0);
    EXPECT_TRUE(run.out.empty());
}

TEST_F(ProcessTest, AnUnreadableCreatureLadderStopsTheGameWithItsReason) {
    const Outcome run = StartOn(AssetsWithTable("building.csv", [](std::vector<std::string>& rows) {
        rows[4] = "10002,Moss Mouse,Shanghai,10002,10002_cold,two,10003,1";
    }));
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("Table CSV/building failed to load at line 5"), std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("{\"ok\""), std::string::npos) << "no console answers: " << run.out;
    EXPECT_NE(ReadLog().find("CSV/building failed to load at line 5"), std::string::npos);
}

TEST_F(ProcessTest, EveryShippedTableThatCannotBeReadStopsTheGameNamingTableLineAndReason) {
    struct Case {
        const char* what;
        const char* file;                                     // under CSV/
        std::function<void(std::vector<std::string>&)> edit;  // the file's lines
        const char* message;
    };
    const Case cases[] = {
        {"a task target that is no number", "task.csv",
         [](std::vector<std::string>& rows) {
             rows[3] = "1,Watch {0} videos,AD,task_video,120,three";
         },
         "Table CSV/task failed to load at line 4: column target: malformed int \"three\""},
        {"a mystery row with more cells than columns", "mystery.csv",
         [](std::vector<std::string>& rows) { rows[4] += ",7"; },
         "Table CSV/mystery failed to load at line 5: 7 cells but 6 column types"},
        {"a translation whose quote is never closed", "Launguage.csv",
         [](std::vector<std::string>& rows) { rows[5] = "\"Fern Frog,\"Farnfrosch\""; },
         "Table CSV/Launguage failed to load at line 6: a double quote opened in this line is "
         "never closed"},
        {"a creature table with no rows", "building.csv",
         [](std::vector<std::string>& rows) { rows.resize(3); },
         "Table CSV/building failed to load at line 4: no data rows after the header, type and "
         "explanation rows"},
        {"a creature that upgrades to itself", "building.csv",
         [](std::vector<std::string>& rows) {
             // The row itself is well formed and only its link to the next creature points back at
             // its own id, 10002. The expected message therefore names the building and no line.
             rows[4] = "10002,Moss Mouse,Shanghai,10002,10002_cold,2,10002,1";
         },
         "Table CSV/building failed to load: building 10002 upgrades to itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The assets are copied afresh for each case, so a run meets one damaged table and not the
        // damage of the cases before it.
        const Outcome run = StartOn(AssetsWithTable(c.file, c.edit));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.out.find("wumble: cannot start: " + std::string(c.message)),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("{\"ok\""), std::string::npos) << "no console answers: " << run.out;
    }
}

// The data folder's remote_config.json overrides the in-app defaults once the start's fetch has
// ended (no game server answers here, which adds nothing).
TEST_F(ProcessTest, TheConsoleAnswersRemoteValuesFromTheFileAndTheDefaults) {
    // The program has not run yet, so the folder has to be made here before a file can be put in
    // it.
    fs::create_directories(DataDir());
    std::ofstream(DataDir() / "remote_config.json") << R"({"CONFIG_LITTLE_CASH":"0"})";
    // The fetch ends on a worker: the pause lets it end before the next frames run.
    const Outcome run = Shell(
        "{ echo 'advance 1'; sleep 1; printf 'advance 1\\nconfig get "
        "CONFIG_LITTLE_CASH\\nconfig get CONFIG_EVALUATE_VER_CTRL\\nstate\\n'; "
        "} | " +
        Env() + Script());
    ASSERT_EQ(run.status, 0);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 5u) << run.out;
    // Comparing parsed objects ignores the order of the keys but fails on a missing or an extra
    // field. The default value below is itself a string holding JSON, hence its escaped quotes.
    EXPECT_EQ(json::parse(lines[2]), json::parse(R"({"ok":true,"value":"0","source":"file"})"));
    EXPECT_EQ(json::parse(lines[3]),
              json::parse(R"({"ok":true,"value":"{\"v_android\":999,\"v_ios\":100}",)"
                          R"("source":"default"})"));
    const json config = json::parse(lines[4])["config"];
    EXPECT_EQ(config["initialized"], true);
    EXPECT_EQ(config["userGroup"], "D");
}

TEST_F(ProcessTest, TheCityAndTheAndroidSideReachTheConsole) {
    Outcome run = Shell(Env() + Script() +
                        " <<'EOF'\nstate\nandroid loadTokenSuccess\nandroid noSuchMessage x\n"
                        "advance 6\nstate\nquit\nEOF\n");
    ASSERT_EQ(run.status, 0);
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 6u) << run.out;
    const json first = json::parse(lines[0]);
    EXPECT_EQ(first["cityName"], "Shanghai");
    ASSERT_EQ(first["city"]["buildings"].size(), 25u);
    EXPECT_EQ(first["city"]["buildings"][1]["id"], 10001) << "a new city starts with two boxes";
    EXPECT_EQ(json::parse(lines[1])["ok"], true);
    EXPECT_EQ(json::parse(lines[2])["ok"], false);
    // This state is the last answer before quit. No frames are asked for in between, so it can be
    // compared whole with what the quit stored.
    const json last = json::parse(lines[4]);
    EXPECT_TRUE(fs::exists(DataDir() / "device_id"));

    // What the quit saved is what the game last showed, and the next start reads it back.
    run = Shell(Env() + Script() + " <<'EOF'\npref get ShanghaiCURRENT_CITY_DATA\nstate\nEOF\n");
    ASSERT_EQ(run.status, 0);
    lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    // The text is parsed twice: the answer is JSON, and its value is a string that holds the city
    // as JSON again.
    const json stored = json::parse(json::parse(lines[0])["value"].get<std::string>());
    EXPECT_EQ(stored, last["city"]);
    EXPECT_EQ(json::parse(lines[1])["city"]["buildings"], stored["buildings"]);
}

// The extra slot's video as a player meets it: a video that fails to display leaves the slot
// closed with the notice; a watched one, closed by its button once its countdown ended, opens it.
TEST_F(ProcessTest, TheExtraSlotOpensByAVideoWatchedThroughTheConsolesPointer) {
    const Outcome run = Shell(Env() + Script() + " <<'EOF'\n" + kPastLaunch +
                              R"(pref set KEY_NON_ORGANIC_CAMPAINUSER int 1
advance 1
ads next fail
ads
tapslot 10
tap ADUpgradeSlotDialog/VideoButton
frames 2
find NoticeUI/content
state
tap NoticeUI/confirmBtn
advance 1
tap ADUpgradeSlotDialog/VideoButton
frames 2
ads
state
tap SimulatedAd/Close
advance 5
tap SimulatedAd/Close
frames 2
state
ads next later
EOF
)");
    ASSERT_EQ(run.status, 0);
    const auto answers = AnswersAfterLaunch(run.out);
    // Answer 0 is that of the first line after kPastLaunch. The state after the failed video is
    // answer 8, the one during the second video 14, and the one after it was closed 19.
    ASSERT_EQ(answers.size(), 21u) << run.out;
    EXPECT_EQ(answers[3]["loaded"]["rewarded"], true);
    // The queued failure is used up by the first video: the second tap on the same button then
    // shows an ad without any further command.
    EXPECT_EQ(answers[3]["next"], json::array({"fail"}));
    EXPECT_EQ(answers[7]["text"], "Sorry, the video is not ready, please try again later.");
    EXPECT_EQ(answers[8]["dialog"], "NoticeUI");
    EXPECT_EQ(answers[8]["slots"][10]["enabled"], false);
    EXPECT_TRUE(answers[8]["ad"]["showing"].is_null());
    const json& showing = answers[13]["showing"];
    ASSERT_TRUE(showing.is_object()) << answers[13];
    EXPECT_EQ(showing["placement"], "orchel_new_kennel_R");
    // Two frames take about 0.03 s, so a countdown of some five seconds still has more than 4.9
    // left. It cannot be much longer than five either, since the close button works after the
    // script has advanced by 5.
    EXPECT_GT(showing["remaining"].get<double>(), 4.9);
    EXPECT_EQ(answers[14]["ad"]["showing"], showing);
    EXPECT_EQ(answers[15]["ok"], false) << "no close button while the countdown runs";
    EXPECT_EQ(answers[17]["ok"], true) << answers[17];
    EXPECT_TRUE(answers[19]["ad"]["showing"].is_null());
    EXPECT_EQ(answers[19]["slots"][10]["enabled"], true);
    EXPECT_EQ(answers[19]["gridLevel"], 2);
    EXPECT_EQ(answers[20]["ok"], false);
}

TEST_F(ProcessTest, ADailyTaskIsClaimedOnItsPageThroughTheConsolesPointer) {
    // A fixed seed fixes the launch bar's steps, so the claim's frames fall between productions.
    const Outcome run = Shell(Env() + Script() + " --seed 1 <<'EOF'\n" + kPastLaunch + R"(advance 1
find OpenTask/redDot
tap OpenTask
frames 2
state
events
tap TaskItem_6/claimButton
frames 2
state
events
find TaskItem_6/completedMark
advance 1
find OpenTask/redDot
EOF
)");
    ASSERT_EQ(run.status, 0);
    const auto answers = AnswersAfterLaunch(run.out);
    ASSERT_EQ(answers.size(), 13u) << run.out;
    const auto task = [](const json& state, int id) {
        for (const json& t : state["tasks"]) {
            if (t["id"] == id) {
                return t;
            }
        }
        // An unknown id gives a null value, which equals none of the expected objects, so a
        // missing task fails the comparison and does not pass unnoticed.
        return json();
    };
    const auto named = [](const json& events, std::string_view name) {
        json found = json::array();
        for (const json& e : events["events"]) {
            if (e["name"] == name) {
                found.push_back(e);
            }
        }
        return found;
    };
    EXPECT_EQ(answers[1]["active"], true) << "the first day's task waits";
    const json& before = answers[4];
    EXPECT_EQ(task(before, 6),
              json({{"id", 6}, {"progress", 1}, {"target", 1}, {"claimed", false}}));
    EXPECT_EQ(named(answers[5], "Velmora_DailyTaskPage_Show").size(), 1u);
    const json& after = answers[8];
    EXPECT_EQ(task(after, 6)["claimed"], true);
    const std::int64_t income = before["income"].get<std::int64_t>();
    ASSERT_GT(income, 0);
    // The claim pays thirty times the income: with an income of 4 the coins must rise by exactly
    // 120. The difference is exact only while no production falls between the two states, so added
    // frames or another seed can break it.
    EXPECT_EQ(after["coins"].get<std::int64_t>() - before["coins"].get<std::int64_t>(),
              30 * income);
    const json claims = named(answers[9], "Velmora_DailyTaskPage_Claim_Click");
    ASSERT_EQ(claims.size(), 1u) << answers[9];
    EXPECT_EQ(claims[0]["params"], json({{"value", "6"}}));
    EXPECT_EQ(answers[10]["activeInHierarchy"], true);
    EXPECT_EQ(answers[12]["active"], false) << "nothing waits once it is claimed";
}

TEST_F(ProcessTest, TheLargestStoredLevelStartsAFullBoardAndKeepsTheSaveAside) {
    // Both levels are the largest 32-bit signed number, so any step that adds to them without a
    // bound would overflow.
    const std::string saved =
        R"({"exp":0,"level":2147483647,"maxLevel":2147483647,"buildings":[{"id":10002,"isUnpacked":true,"type":0}]})";
    // Written into the store as an edited save would be: a run's own quit saves its city.
    Outcome run = Shell(Env() + Script() + " <<'EOF'\npref set K int 1\nEOF\n");
    ASSERT_EQ(run.status, 0);
    // The insert goes through the sqlite3 command-line tool, while the game is not running. The
    // status check after it catches a machine without the tool as well as a failed statement.
    run =
        Shell("sqlite3 '" + (DataDir() / "prefs.sqlite3").string() +
              "' <<'EOF'\nINSERT OR REPLACE INTO prefs VALUES ('ShanghaiCURRENT_CITY_DATA', 3, '" +
              saved + "');\nEOF\n");
    ASSERT_EQ(run.status, 0);
    run =
        Shell(Env() + Script() + " <<'EOF'\nstate\npref get ShanghaiCURRENT_CITY_DATA_BAK\nEOF\n");
    ASSERT_EQ(run.status, 0);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    const json state = json::parse(lines[0]);
    // The level is brought down to 9999 and the rest of the save is still used: the board has its
    // slots and the stored piece lies in slot 0.
    EXPECT_EQ(state["level"], 9999);
    const auto enabled = std::count_if(state["slots"].begin(), state["slots"].end(),
                                       [](const json& slot) { return slot["enabled"] == true; });
    EXPECT_EQ(enabled, 25) << "every slot of the board, not an empty board";
    EXPECT_EQ(state["slots"][0]["piece"]["id"], 10002);
    // The backup holds the stored text exactly as it was, with the out-of-range levels, so nothing
    // of the original save is lost by the correction.
    EXPECT_EQ(json::parse(lines[1])["value"], saved);
    EXPECT_NE(ReadLog().find("out of range (level, maxLevel)"), std::string::npos);
}

// A watched video counts for the user groups: the 21st display moves the player into group B,
// which is reported once and asks for an interstitial to be loaded.
TEST_F(ProcessTest, TheVideoThatReachesGroupBReportsItAndLoadsAnInterstitial) {
    const Outcome run = Shell(Env() + Script() + " <<'EOF'\n" + kPastLaunch +
                              R"(pref set KEY_NON_ORGANIC_CAMPAINUSER int 1
pref set USER_GROUP_AD_SHOWN_TIMES int 20
pref set CURRENT_USER_GROUP string C
advance 1
ads
tapslot 10
events
tap ADUpgradeSlotDialog/VideoButton
frames 2
events
ads skip
frames 2
tap SimulatedAd/Close
advance 1
ads
pref get USER_GROUP_AD_SHOWN_TIMES
pref get CURRENT_USER_GROUP
EOF
)");
    ASSERT_EQ(run.status, 0);
    const auto lines = LinesAfterLaunch(run.out);
    ASSERT_EQ(lines.size(), 17u) << run.out;
    // The interstitial is not loaded before the video, so finding it loaded in answer 14 shows
    // that the move into group B brought it.
    EXPECT_EQ(json::parse(lines[4])["loaded"]["interstitial"], false);
    // The tap's own records, then the request, the display and what the display caused.
    const json displayed = json::parse(lines[9])["events"];
    std::vector<std::string> names;
    for (const json& event : displayed) {
        // Collecting starts at the first ad_should_show: while the list is empty any other name is
        // skipped, and from then on each analytics event is kept, whatever its name.
        if (event["kind"] == "analytics" && (!names.empty() || event["name"] == "ad_should_show")) {
            names.push_back(event["name"].get<std::string>());
        }
    }
    const std::vector<std::string> expected = {"ad_should_show", "ad_shown", "user_group",
                                               "ad_request"};
    // The whole list is compared, so a second user_group report or an unexpected request fails the
    // test, as does a changed order.
    EXPECT_EQ(names, expected) << lines[9];
    for (const json& event : displayed) {
        if (event["name"] == "user_group") {
            EXPECT_EQ(event["params"]["user_group_id"], "B");
        }
        if (event["name"] == "ad_request") {
            EXPECT_EQ(event["params"]["ad_type"], "INTERSTITIAL");
        }
    }
    EXPECT_EQ(json::parse(lines[14])["loaded"]["interstitial"], true);
    // The script stored 20 displays, so the one video makes 21.
    EXPECT_EQ(json::parse(lines[15])["value"], 21);
    EXPECT_EQ(json::parse(lines[16])["value"], "B");
}

TEST_F(ProcessTest, TheCountryThePlayerChoseOutlastsRestartsAndTheDeviceDecidesWithoutIt) {
    // The country on the settings page's country button after `taps`, in a run on a device of
    // `device`.
    const auto countryShown = [this](const std::string& device, const std::string& taps) {
        // Each call is a new process on the same data folder, so the order of the calls below
        // matters: a country chosen in one run is what the later ones find.
        const Outcome run =
            Shell(Env() + Script() + " --country " + device + " <<'EOF'\n" + kPastLaunch +
                  "frames 2\ntap OpenBtn\nframes 30\n" + taps +
                  "find SettingsUI/Panel/Rows/CountryRow/CountryButton\nquit\nEOF\n");
        EXPECT_EQ(run.status, 0);
        const auto lines = LinesAfterLaunch(run.out);
        // The check also guards the index lines.size() - 2 further down, which would wrap around
        // to a huge number on a list of fewer than two lines.
        if (lines.size() < 2) {
            ADD_FAILURE() << run.out;
            return std::string();
        }
        for (const auto& line : lines) {
            EXPECT_EQ(json::parse(line)["ok"], true) << line;
        }
        // The last answer belongs to quit, the one before it to the find on the country button.
        return json::parse(lines[lines.size() - 2])["text"].get<std::string>();
    };
    EXPECT_EQ(countryShown("JP", ""), "JP");
    EXPECT_EQ(countryShown("DE", ""), "DE") << "no choice yet: the device's country";
    // This is the one run that makes a choice. The two after it start as DE and FR and must still
    // show TH.
    EXPECT_EQ(countryShown("DE", "tap CountryButton\nframes 10\ntap LanguageItem_TH\nframes 2\n"),
              "TH");
    EXPECT_EQ(countryShown("DE", ""), "TH") << "the choice outweighs the device";
    EXPECT_EQ(countryShown("FR", ""), "TH");
}

TEST_F(ProcessTest, TheBoardIsCentredOnTheScreenAtEveryGridLevelTheConsoleFinds) {
    for (const int bought : {0, 4, 7, 11, 15}) {  // one of each layout row
        SCOPED_TRACE("grid level bought " + std::to_string(bought));
        // Each level begins with no saved game, so nothing bought in an earlier round of the loop
        // is carried over.
        fs::remove_all(DataDir());
        Outcome run = Shell(Env() + Script() + " <<'EOF'\npref set ShanghaiLEVLE_AD_GRID int " +
                            std::to_string(bought) + "\nEOF\n");
        ASSERT_EQ(run.status, 0);
        // The level was stored by the run before; a second start is needed because the board is
        // laid out from the stored value.
        run = Shell(Env() + Script() +
                    " <<'EOF'\nframes 2\nfind ItemSlot_0\nfind ItemSlot_4\nstate\nEOF\n");
        ASSERT_EQ(run.status, 0);
        const auto lines = Lines(run.out);
        ASSERT_EQ(lines.size(), 4u) << run.out;
        const json left = json::parse(lines[1]);
        const json right = json::parse(lines[2]);
        // With nothing bought the game still reports level 1, so the stored 0 reads as 1 while 4,
        // 7, 11 and 15 stay as they are.
        EXPECT_EQ(json::parse(lines[3])["gridLevel"], std::max(bought, 1));
        // The outer slots of the top row, which every grid level shows, lie evenly about x 360.
        EXPECT_NEAR((left["position"][0].get<double>() + right["position"][0].get<double>()) / 2.0,
                    360.0, 0.01);
        EXPECT_EQ(left["size"], right["size"]);
    }
}

TEST_F(ProcessTest, DataFolderIsPrivate) {
    const Outcome run = Shell(Env() + Script() + " <<'EOF'\npref set K int 1\nEOF\n");
    ASSERT_EQ(run.status, 0);
    const auto perms = fs::status(DataDir()).permissions();
    // The mask keeps the read, write and execute bits of owner, group and others. The folder must
    // therefore have mode 0700: everything for the owner and nothing for anyone else.
    EXPECT_EQ(perms & fs::perms::all, fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(DataDir() / "prefs.sqlite3"));
}

TEST_F(ProcessTest, ADataFolderThatCannotBeUsedStopsTheGameWithOneLine) {
    // A private mount namespace lets even root meet a read-only folder.
    const bool canMount = Shell("unshare -m true 2>/dev/null").status == 0;
    // One way to make the data folder unusable: make() sets it up on an empty place, wrap
    // optionally changes the surroundings of the run, and reason is the text that the error line
    // must contain.
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string wrap;  // runs the game inside this shell prefix; "" for none
        const char* reason;
    };
    const std::string dir = DataDir().string();
    const Case cases[] = {
        {"a file in the folder's place", [this] { std::ofstream(DataDir()) << "x"; }, "",
         "not a folder"},
        {"a folder where the store's journal goes",
         [this] { fs::create_directories(DataDir() / "prefs.sqlite3-wal"); }, "",
         "cannot open the store"},
        {"a read-only folder holding a saved game",
         [this] {
             // The save has to be made while the folder is still writable. A failed ASSERT leaves
             // only this lambda, so the loop would go on and run the case all the same.
             ASSERT_EQ(Shell(Env() + Script() + " <<'EOF'\npref set K int 7\nEOF\n").status, 0);
         },
         "unshare -m sh -c \"mount --bind -o ro '" + dir + "' '" + dir + "' && exec ",
         "Read-only file system"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the case that needs a mount is left out where private mounts are not allowed; the
        // others still run, so the test as a whole is not marked as skipped.
        if (!c.wrap.empty() && !canMount) {
            std::cout << "[ SKIPPED  ] " << c.what << ": no private mounts here\n";
            continue;
        }
        // This also works after the read-only case: the mount existed only in the private
        // namespace and ended with it, so the folder is writable again from here.
        fs::remove_all(DataDir());
        c.make();
        const fs::path errFile = root_ / "stderr.txt";
        // Standard error goes to a file of its own, so that the output can be required to be empty
        // and the error can be counted in lines.
        const std::string game = Script() + " 2>'" + errFile.string() + "'";
        // The wrap opens a double-quoted argument for sh -c, and the escaped quote after the
        // game's command closes it. The here-document stays outside the quotes, so the outer shell
        // supplies it and the game inherits it as standard input.
        const std::string command =
            c.wrap.empty() ? Env() + game + " <<'EOF'\npref set K int 1\nstate\nEOF\n"
                           : Env() + c.wrap + game + "\" <<'EOF'\npref set K int 1\nstate\nEOF\n";
        const Outcome run = Shell(command);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "") << "no command is answered";
        std::ifstream in(errFile);
        const auto lines = Lines(std::string(std::istreambuf_iterator<char>(in), {}));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("wumble: cannot use the data folder " + dir), std::string::npos)
            << lines[0];
        EXPECT_NE(lines[0].find(c.reason), std::string::npos) << lines[0];
    }
}

TEST_F(ProcessTest, NoDisplaySaysSoInOneLine) {
    // No display at all, and a display driver that cannot open one.
    const char* environments[] = {
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ",
        "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 ",
    };
    for (const char* environment : environments) {
        SCOPED_TRACE(environment);
        const fs::path errFile = root_ / "stderr.txt";
        // Neither --script nor --headless is given, so the program has to try for a window. The
        // environment prefix ends in a call of env, which accepts the assignment from Env() as one
        // more operand before the program's name.
        const Outcome run =
            Shell(std::string(environment) + Env() + std::string(WUMBLE_BINARY) + " --data-dir '" +
                  DataDir().string() + "' 2>'" + errFile.string() + "'");
        EXPECT_NE(run.status, 0);
        EXPECT_TRUE(run.out.empty());
        std::ifstream in(errFile);
        std::stringstream err;
        err << in.rdbuf();
        const auto lines = Lines(err.str());
        // A failure inside the video driver must not add lines of its own: the player gets one
        // line that names the problem and offers the --headless way out.
        ASSERT_EQ(lines.size(), 1u) << err.str();
        EXPECT_NE(lines[0].find("display"), std::string::npos);
        EXPECT_NE(lines[0].find("--headless"), std::string::npos);
    }
}

// A child with pipes to its standard input and output.
struct Child {
    // The id stays -1 unless the start succeeded. Tests must check it before they send a signal,
    // because kill with -1 addresses every process the user may signal.
    pid_t pid = -1;
    // The test's ends of the two pipes: what is written to `in` reaches the child's standard
    // input, and what the child prints is read from `out`. Wait() closes both.
    int in = -1;
    int out = -1;

    static Child Spawn(const std::vector<std::string>& args, const std::string& stateHome) {
        int toChild[2];
        int fromChild[2];
        Child child;
        if (::pipe(toChild) != 0 || ::pipe(fromChild) != 0) {
            return child;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        // The child must not keep the test's ends. With a write end of its own input pipe still
        // open it would never see the end of input, even after the test closed its side.
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::vector<std::string> envText;
        for (char** e = environ; *e != nullptr; ++e) {
            // The 15 characters are the variable's name and its equals sign. An inherited value is
            // left out because with two entries of one name it would be unclear which of them the
            // program gets.
            if (std::string_view(*e).substr(0, 15) != "XDG_STATE_HOME=") {
                envText.emplace_back(*e);
            }
        }
        envText.push_back("XDG_STATE_HOME=" + stateHome);
        std::vector<char*> envp;
        // Pointers are taken only after the list of strings is complete: adding another one could
        // move the strings and leave earlier pointers dangling. The strings must also outlive the
        // posix_spawn call.
        for (auto& e : envText) {
            envp.push_back(e.data());
        }
        envp.push_back(nullptr);
        // The arguments are copied because posix_spawn wants pointers to writable characters. The
        // first one has to be a path, since this call does not search PATH for a program.
        std::vector<std::string> argText = args;
        std::vector<char*> argv;
        for (auto& a : argText) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        // posix_spawn returns its error as the result, and the id is then not to be relied on, so
        // it is set back to the value that tests recognise as a failure.
        if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            child.pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(toChild[0]);
        ::close(fromChild[1]);
        // The child's ends have just been closed on this side, so ReadLine() meets the end of
        // input when the child exits and does not block for good.
        child.in = toChild[1];
        child.out = fromChild[0];
        return child;
    }

    void Send(const std::string& line) const {
        const std::string text = line + "\n";
        // The line goes out in one write, and a short write counts as a failure. A fatal failure
        // here returns from Send() only; the calling test runs on.
        ASSERT_EQ(::write(in, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    }
    // Blocks until the child answers one line.
    [[nodiscard]] std::string ReadLine() const {
        std::string line;
        char c = 0;
        // Reading byte by byte keeps anything after the newline in the pipe for the next call. At
        // the end of input the text so far is returned, possibly empty, which json::parse then
        // rejects.
        while (::read(out, &c, 1) == 1 && c != '\n') {
            line.push_back(c);
        }
        return line;
    }
    // Waits for the end; the exit code, or 128 + the signal that ended it.
    int Wait() {
        ::close(in);
        ::close(out);
        // The pipes are closed before the wait, so a child that is still reading its script meets
        // the end of input and can finish. Call this once: afterwards both descriptors and the
        // process id are used up.
        int status = 0;
        ::waitpid(pid, &status, 0);
        // SIGKILL is signal 9, so a child killed by it gives 137, while a regular exit gives its
        // own code.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
};

TEST_F(ProcessTest, ASetSurvivesKillNine) {
    Child first = Child::Spawn({WUMBLE_BINARY, "--script", "-", "--data-dir", DataDir().string()},
                               StateHome().string());
    ASSERT_GT(first.pid, 0);
    first.Send("pref set Survivor int 42");
    // Waiting for the answer is the point of the test: a set that has been answered must already
    // be stored. A kill sent before the answer would prove nothing about it.
    const json answer = json::parse(first.ReadLine());
    ASSERT_EQ(answer["ok"], true) << answer.dump();
    first.Send("pref set Words string still here");
    ASSERT_EQ(json::parse(first.ReadLine())["ok"], true);
    ASSERT_EQ(::kill(first.pid, SIGKILL), 0);
    // This also collects the dead process, so it no longer holds the store when the next run opens
    // it.
    EXPECT_EQ(first.Wait(), 128 + SIGKILL);

    const Outcome second =
        Shell(Env() + Script() + " <<'EOF'\npref get Survivor\npref get Words\nEOF\n");
    EXPECT_EQ(second.status, 0);
    const auto lines = Lines(second.out);
    ASSERT_EQ(lines.size(), 2u) << second.out;
    EXPECT_EQ(json::parse(lines[0]), json::parse(R"({"ok":true,"type":"int","value":42})"));
    EXPECT_EQ(json::parse(lines[1])["value"], "still here");
}

// A tester hands a game over: the export holds the game as the board last saved it, an import
// ends the run and the next start plays the imported game; the device keeps its own identity.
TEST_F(ProcessTest, ASaveTravelsByExportAndImport) {
    const fs::path save = root_ / "game.json";
    const Outcome first = Shell(Env() + Script() + " --seed 3 <<EOF\n" + kPastLaunch +
                                "pref set Marker int 42\n"
                                "drag 1 2\n"
                                "save export " +
                                save.string() +
                                "\n"
                                "pref set Marker int 7\n"
                                "pref set Later string after the export\n"
                                "save import " +
                                save.string() +
                                "\n"
                                "pref get Marker\n"
                                "EOF\n");
    EXPECT_EQ(first.status, 0);
    const auto lines = LinesAfterLaunch(first.out);
    ASSERT_EQ(lines.size(), 6u) << first.out;  // no command runs after the import
    const json exported = json::parse(lines[2]);
    ASSERT_EQ(exported["ok"], true) << lines[2];
    const json imported = json::parse(lines[5]);
    ASSERT_EQ(imported["ok"], true) << lines[5];
    // Both answers report the same keys, so the import took over as many as the export had
    // written.
    EXPECT_EQ(imported["keys"], exported["keys"]);

    // The merge of the first two pieces reached the export with the board's save.
    std::ifstream saveFile(save);
    const json document = json::parse(saveFile);
    // The export was made between the two sets of Marker, so it holds 42 and not the later 7.
    EXPECT_EQ(document["prefs"]["Marker"]["value"], 42);
    const json city =
        json::parse(document["prefs"]["ShanghaiCURRENT_CITY_DATA"]["value"].get<std::string>());
    EXPECT_EQ(city["mergeCount"], 1) << city.dump();
    std::ifstream deviceIdFile(DataDir() / "device_id");
    std::string deviceId;
    std::getline(deviceIdFile, deviceId);
    ASSERT_FALSE(deviceId.empty());
    // The whole document is searched as text, so the device's id may not turn up under any key or
    // inside any stored value.
    EXPECT_EQ(document.dump().find(deviceId), std::string::npos);

    // What the run held before the import is kept beside the store.
    std::ifstream backupFile(imported["backup"].get<std::string>());
    const json backup = json::parse(backupFile);
    // The backup was taken at the import, after Marker had become 7 and Later had been added. That
    // makes it the way back to the game the import replaced.
    EXPECT_EQ(backup["prefs"]["Marker"]["value"], 7);
    EXPECT_EQ(backup["prefs"]["Later"]["value"], "after the export");

    // Export, import, export: the same document.
    const fs::path again = root_ / "again.json";
    const std::string exportCommand =
        std::string(WUMBLE_BINARY) + " --data-dir '" + DataDir().string() + "' --export-save '";
    ASSERT_EQ(Shell(Env() + exportCommand + again.string() + "'").status, 0);
    std::ifstream firstText(save), againText(again);
    // The two files must match byte for byte, so an export may contain nothing that changes from
    // one run to the next, such as the time it was made.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(firstText), {}),
              std::string(std::istreambuf_iterator<char>(againText), {}));

    const Outcome next =
        Shell(Env() + Script() + " <<'EOF'\npref get Marker\npref get Later\nEOF\n");
    const auto answers = Lines(next.out);
    ASSERT_EQ(answers.size(), 2u) << next.out;
    EXPECT_EQ(json::parse(answers[0])["value"], 42);
    // An import replaces the stored values and does not merge into them: a key set after the
    // export is gone.
    EXPECT_EQ(json::parse(answers[1])["type"], "none");

    // A damaged save is refused, says why and changes nothing.
    const fs::path damaged = root_ / "damaged.json";
    // The closing brace is left out, so the text is cut off in the middle of the object.
    std::ofstream(damaged) << "{\"format\":\"wumble-save\"";
    const Outcome refused =
        Shell(Env() + std::string(WUMBLE_BINARY) + " --data-dir '" + DataDir().string() +
              "' --import-save '" + damaged.string() + "' 2>&1");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.out.find("not a JSON object"), std::string::npos) << refused.out;
    const Outcome after = Shell(Env() + Script() + " <<'EOF'\npref get Marker\nEOF\n");
    EXPECT_EQ(json::parse(Lines(after.out).at(0))["value"], 42);
}

TEST_F(ProcessTest, AKillRightAfterAPurchaseNeitherRefundsNorLosesIt) {
    Child first = Child::Spawn({WUMBLE_BINARY, "--script", "-", "--data-dir", DataDir().string()},
                               StateHome().string());
    ASSERT_GT(first.pid, 0);
    // Past the launch page a new player's coins buy the quick-buy's level-1 offer of 600.
    std::istringstream pastLaunch(kPastLaunch);
    // Each line waits for its answer before the next is sent, so no answer is left in the pipe to
    // be mistaken for that of the state below. The answers need only be JSON, because the tap on
    // the ad's close button fails on a first start.
    for (std::string line; std::getline(pastLaunch, line);) {
        first.Send(line);
        ASSERT_TRUE(json::accept(first.ReadLine())) << line;
    }
    first.Send("state");
    const json before = json::parse(first.ReadLine());
    // This makes sure of the offer before the purchase: the bounds further down rest on its price
    // of 600.
    ASSERT_EQ(before["shop"]["quickBuy"], json::parse(R"({"kind":"coin","level":1,"price":600})"))
        << before["shop"].dump();
    const std::int64_t coinsBefore = before["coins"];
    ASSERT_GE(coinsBefore, 600);
    first.Send("tap QuikShop");
    ASSERT_EQ(json::parse(first.ReadLine())["ok"], true);
    // The program gets no chance to save on quitting, so whatever the next run finds was stored by
    // the tap itself.
    ASSERT_EQ(::kill(first.pid, SIGKILL), 0);
    EXPECT_EQ(first.Wait(), 128 + SIGKILL);

    const Outcome second = Shell(
        Env() + Script() + " <<'EOF'\npref get ShanghaiCOINS\npref get ShanghaiShop\nstate\nEOF\n");
    ASSERT_EQ(second.status, 0);
    const auto lines = Lines(second.out);
    ASSERT_EQ(lines.size(), 3u) << second.out;
    // The price left the stored coins at once; the tap's two frames may have added one production.
    const std::int64_t storedCoins = std::stoll(json::parse(lines[0])["value"].get<std::string>());
    EXPECT_GE(storedCoins, coinsBefore - 600);
    // With 600 coins before and an income of 4, the stored amount must lie between 0 and 12: the
    // full price is gone and at most one production of three times the income has come in.
    EXPECT_LE(storedCoins, coinsBefore - 600 + before["income"].get<std::int64_t>() * 3);
    const json shop = json::parse(json::parse(lines[1])["value"].get<std::string>());
    EXPECT_EQ(shop["shopItemDataList"][0]["id"], 10001);
    EXPECT_EQ(shop["shopItemDataList"][0]["buyTimes"], 1);
    const json state = json::parse(lines[2]);
    EXPECT_EQ(state["city"]["buyCount"], 1);
    const auto levelOnes = [](const json& slots) {
        // The null check comes first, so an empty slot is never asked for an id.
        return std::count_if(slots.begin(), slots.end(), [](const json& slot) {
            return !slot["piece"].is_null() && slot["piece"]["id"] == 10001;
        });
    };
    // The pieces on the board before the purchase, and the one bought.
    EXPECT_EQ(levelOnes(state["slots"]), levelOnes(before["slots"]) + 1) << state["slots"].dump();
}

TEST_F(ProcessTest, QuitKeepsTheStopTimeAndANewStartTenMinutesLaterOffersTheAwayIncome) {
    const Outcome first = Shell(Env() + Script() + " <<'EOF'\nframes 3\nquit\nEOF\n");
    ASSERT_EQ(first.status, 0) << first.out;
    // The second start's check runs a second after it: the clock is moved on before that.
    const Outcome second = Shell(Env() + Script() +
                                 " <<'EOF'\npref get LAST_STOP_TIMEShanghai\nclock +700\n"
                                 "advance 2\nstate\nEOF\n");
    ASSERT_EQ(second.status, 0);
    const auto lines = Lines(second.out);
    ASSERT_EQ(lines.size(), 4u) << second.out;
    const json stop = json::parse(lines[0]);
    ASSERT_EQ(stop["type"], "string") << lines[0];
    EXPECT_EQ(stop["value"].get<std::string>().size(), 19u)
        << stop["value"];  // yyyy-MM-dd HH:mm:ss
    const json state = json::parse(lines[3]);
    ASSERT_FALSE(state["offline"].is_null()) << lines[3];
    const std::int64_t income = state["income"];
    ASSERT_GT(income, 0);
    const std::int64_t amount = state["offline"]["amount"];
    EXPECT_GE(amount, income * 700);
    // The lower bound is the 700 s that the clock was moved, and two more seconds allow for the
    // time around the check. With an income of 4 the offer lies between 2800 and 2808.
    EXPECT_LE(amount, income * 702);
}

TEST_F(ProcessTest, HeadlessRunsUntilTerminatedThenQuits) {
    Child child = Child::Spawn({WUMBLE_BINARY, "--headless", "--data-dir", DataDir().string()},
                               StateHome().string());
    ASSERT_GT(child.pid, 0);
    // Waits for the program to be up (its start line in the log), then asks it to end.
    bool started = false;
    // Up to 1000 tries with pauses of 10 ms give the program at least ten seconds to start.
    // Without the wait, the signal could arrive before the program is ready to handle it.
    for (int i = 0; i < 1000 && !started; ++i) {
        started = ReadLog().find("wumble: started") != std::string::npos;
        if (!started) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_TRUE(started);
    ASSERT_EQ(::kill(child.pid, SIGTERM), 0);
    // Exit code 0 shows that the program handled the signal and shut down by itself; had SIGTERM
    // killed it, Wait() would answer 143.
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_NE(ReadLog().find("wumble: quit"), std::string::npos);
}

// An X server of its own for a window test: the session's display when there is one, else a
// private Xvfb (stopped with the test). Empty when neither is to be had.
class TestDisplay {
  public:
    TestDisplay() {
        // A session's display is merely borrowed: pid_ keeps its -1, so the destructor does not
        // stop a server that this object did not start.
        if (const char* display = std::getenv("DISPLAY"); display != nullptr && *display != '\0') {
            name_ = display;
            return;
        }
        int fds[2];
        // Without the server's program, or without a pipe, the name stays empty and the test that
        // uses it skips.
        if (::access("/usr/bin/Xvfb", X_OK) != 0 || ::pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child closes the read end but inherits the write end on purpose: its descriptor
        // number is passed as -displayfd. The server then picks a free display number itself and
        // reports it there, so parallel tests do not clash.
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string fd = std::to_string(fds[1]);
        std::vector<std::string> args = {"/usr/bin/Xvfb", "-displayfd", fd,   "-screen", "0",
                                         "1280x1024x24",  "-nolisten",  "tcp"};
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        const bool spawned =
            posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (!spawned) {
            pid_ = -1;
            ::close(fds[0]);
            return;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        char c = 0;
        // The test's own write end is closed by now, so this loop also ends if the server exits
        // without reporting a number. The name then stays empty.
        while (::read(fds[0], &c, 1) == 1 && c != '\n') {
            number.push_back(c);
        }
        ::close(fds[0]);
        if (!number.empty()) {
            name_ = ":" + number;
        }
    }
    // A copy would stop the same server a second time, by then perhaps an unrelated process with
    // the same id.
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;
    ~TestDisplay() {
        // The wait after the signal collects the server, so that it is gone before the object is.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    [[nodiscard]] const std::string& name() const { return name_; }

  private:
    pid_t pid_ = -1;
    std::string name_;
};

TEST_F(ProcessTest, QuitAfterFramesEndsAHeadlessRunAsQuitDoes) {
    const Outcome run = Shell(Env() + WUMBLE_BINARY + " --headless --quit-after-frames 5" +
                              " --data-dir '" + DataDir().string() + "'");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(ReadLog().find("wumble: quit"), std::string::npos);
    // The quit saved the city that the five frames set up.
    const Outcome after =
        Shell(Env() + Script() + " <<'EOF'\npref get ShanghaiCURRENT_CITY_DATA\nEOF\n");
    ASSERT_EQ(after.status, 0);
    // The script has one command, so the whole output is a single JSON document.
    const json stored = json::parse(after.out);
    ASSERT_EQ(stored["type"], "string") << after.out;
    EXPECT_EQ(json::parse(stored["value"].get<std::string>())["buildings"].size(), 25u);
}

TEST_F(ProcessTest, TheFirstFrameShowsTheCoinsAndTheStartingCreatures) {
    const fs::path first = root_ / "first.png";
    const fs::path third = root_ / "third.png";
    const Outcome run = Shell(
        Env() + Script() + " --seed 5 <<'EOF'\nframes 1\nstate\nfind ItemSlot_1\n" + "screenshot " +
        first.string() + "\nframes 2\nscreenshot " + third.string() + "\nEOF\n");
    ASSERT_EQ(run.status, 0);
    const auto lines = Lines(run.out);
    // The screenshots are answers 3 and 5; the state and the slot's place are answers 1 and 2,
    // taken on the first frame.
    ASSERT_EQ(lines.size(), 6u) << run.out;
    const json state = json::parse(lines[1]);
    EXPECT_EQ(state["labels"]["coins"], "600");
    EXPECT_EQ(state["labels"]["income"], "4/s");
    ASSERT_FALSE(state["slots"][1]["piece"].is_null());
    // The starting piece's picture is there on frame 1: its slot looks as it does two frames on.
    const json slot = json::parse(lines[2]);
    const auto a = engine::ReadPng(first.string());
    const auto b = engine::ReadPng(third.string());
    // An unreadable picture gives no value, so both must be there before they are dereferenced
    // below.
    ASSERT_TRUE(a && b);
    const int cx = slot["position"][0].get<int>();
    const int cy = slot["position"][1].get<int>();
    // A third of the slot's width to each side of its centre gives a square two thirds as wide:
    // for a slot of 120 it is 80 by 80. The slot's rim stays out of the comparison, and the
    // coordinates are used directly as pixels of the screenshot.
    const int half = slot["size"][0].get<int>() / 3;
    int differing = 0;
    for (int y = cy - half; y < cy + half; ++y) {
        for (int x = cx - half; x < cx + half; ++x) {
            differing += a->at(x, y) == b->at(x, y) ? 0 : 1;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(ProcessTest, WithoutItsBakedPicturesTheGameDrawsTheSameFrameByCode) {
    const fs::path baked = root_ / "baked.png";
    const fs::path drawn = root_ / "drawn.png";
    const fs::path empty = root_ / "no-art";
    fs::create_directories(empty);
    const auto firstFrame = [this](const std::string& env, const fs::path& shot) {
        // Both pictures have to come from a first start with the same seed, so the save of the
        // first run is removed before the second.
        fs::remove_all(DataDir());
        return Shell(env + Env() + Script() + " --seed 9 <<'EOF'\nframes 1\nscreenshot " +
                     shot.string() + "\nEOF\n");
    };
    ASSERT_EQ(firstFrame("", baked).status, 0);
    // This must be read before the second run, which writes its message to the same log file.
    EXPECT_EQ(ReadLog().find("drawn by code"), std::string::npos) << "the build's pack is found";
    ASSERT_EQ(firstFrame("WUMBLE_ART_DIR='" + empty.string() + "' ", drawn).status, 0);
    EXPECT_NE(ReadLog().find("every picture is drawn by code"), std::string::npos);
    const auto a = engine::ReadPng(baked.string());
    const auto b = engine::ReadPng(drawn.string());
    ASSERT_TRUE(a && b);
    // The sizes are compared first because std::equal below takes its length from the first
    // picture and would read past the end of a smaller second one.
    ASSERT_EQ(a->width(), b->width());
    ASSERT_EQ(a->height(), b->height());
    EXPECT_TRUE(std::equal(a->data(), a->data() + a->width() * a->height(), b->data()));
}

TEST_F(ProcessTest, AWindowRunQuitsAfterItsFramesWithoutDriverNoise) {
    // The display has to outlive the run: a server started for this test is stopped when the
    // object goes out of scope.
    const TestDisplay display;
    if (display.name().empty()) {
        GTEST_SKIP() << "no display and no Xvfb";
    }
    const fs::path errFile = root_ / "stderr.txt";
    // The machine's own sound set-up decides whether a device opens; with none, nothing of the
    // sound drivers may reach the terminal.
    const Outcome run =
        Shell("env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY='" + display.name() + "' " +
              Env() + WUMBLE_BINARY + " --quit-after-frames 20 --data-dir '" + DataDir().string() +
              "' 2>'" + errFile.string() + "'");
    EXPECT_EQ(run.status, 0);
    std::ifstream in(errFile);
    std::stringstream err;
    err << in.rdbuf();
    EXPECT_EQ(err.str().find("ALSA lib"), std::string::npos) << err.str();
    // Anything at all on standard error fails the test; the check before it singles out the sound
    // library's messages so that their source is plain at once.
    EXPECT_TRUE(err.str().empty()) << err.str();
    EXPECT_NE(ReadLog().find("wumble: quit"), std::string::npos);
}

}  // namespace
