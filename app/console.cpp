/*
 * Drives a running game from lines of text and answers in JSON. Run steps one frame, then passes
 * line after line to the command registry, which calls the handlers registered here; these act on
 * the runtime, the engine's time and clock, or the preference store. Time moves only when a
 * handler steps virtual frames, so a script decides exactly how many frames pass between two
 * answers. Input commands hand the runtime a scripted event and then step, which lets the answer
 * come after the game had a frame to react. The quit_ flag, shared by Run and the quit handler,
 * ends the loop.
 */
#include "app/console.hpp"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <exception>
#include <istream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/graphic.hpp"

namespace app {

using engine::console::FloatForDisplay;
using engine::console::PointForDisplay;
using nlohmann::ordered_json;

namespace {

// Times in answers are rounded to the microsecond: enough for any script, and free of the
// float-accumulation digits that would make "1" read "1.0000000521540642".
double ForDisplay(double seconds) {
    return std::round(seconds * 1e6) / 1e6;
}

// The handlers without arguments test the list themselves and call this for the common error text;
// its Ok branch carries no data, so they build their own successful answer.
Reply ExpectNoArgs(const CommandLine& line) {
    if (!line.args.empty()) {
        return Reply::Error(std::string(line.name) + " takes no argument");
    }
    return Reply::Ok();
}

std::optional<engine::Vec2> ParsePoint(const CommandLine& line) {
    if (line.args.size() != 2) {
        return std::nullopt;
    }
    const auto x = ParseNumber(line.args[0]);
    const auto y = ParseNumber(line.args[1]);
    if (!x || !y) {
        return std::nullopt;
    }
    // Positions are floats: a number beyond their range has no place on any screen.
    const engine::Vec2 at{static_cast<float>(*x), static_cast<float>(*y)};
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) {
        return std::nullopt;
    }
    return at;
}

}  // namespace

// ownCommands_ is declared before commands_ in the class, so the registry exists by the time the
// reference is bound to it. Swapping the two members would bind the reference through a null
// pointer.
Console::Console(engine::Runtime& runtime, engine::PrefStore* prefs)
    : runtime_(runtime),
      prefs_(prefs),
      ownCommands_(std::make_unique<CommandRegistry>()),
      commands_(*ownCommands_) {
    RegisterEngineCommands();
}

// ownCommands_ stays null here and commands_ refers to the caller's registry. The handlers
// registered below capture this console, so the registry must not run them once the console is
// gone.
Console::Console(engine::Runtime& runtime, engine::PrefStore* prefs, CommandRegistry& commands)
    : runtime_(runtime), prefs_(prefs), commands_(commands) {
    RegisterEngineCommands();
}

std::optional<std::string> Console::Execute(std::string_view line) {
    return commands_.Execute(line);
}

int Console::Run(std::istream& in, std::ostream& out) {
    // A script's first command meets a started scene: every object's Start ran (also of the
    // objects the first Starts created, such as the board's pieces), as before a player's first
    // touch.
    runtime_.StepVirtualFrame();
    std::string line;
    // A command of the game may end the run as `quit` does (Runtime::Quit): no line after it
    // runs.
    while (!quit_ && !runtime_.quitRequested() && std::getline(in, line)) {
        // Flushed after every answer, so that a program driving the console through a pipe can
        // read one answer before it sends the next line.
        if (auto answer = Execute(line)) {
            out << *answer << '\n' << std::flush;
        }
    }
    // Needed for the end of the input, but reached after the quit command as well, whose handler
    // has already called it. Runtime::Quit therefore has to tolerate a second call.
    runtime_.Quit();
    quit_ = true;
    return 0;
}

// Steps frames until the game clock reaches the target, so the result is rounded up to whole
// frames: at time scale 1, where a frame is 1/60 s, 0.04 s is 2.4 frames and runs 3. Zero or
// negative seconds answer 0 before the time scale is looked at, so advancing by 0 succeeds even
// while game time stands still.
std::optional<long long> Console::AdvanceGameTime(double seconds) {
    const double start = engine::Time::Instance().time();
    const double target = start + seconds;
    if (seconds <= 0.0) {
        return 0;
    }
    if (engine::Time::Instance().timeScale() <= 0.0f) {
        return std::nullopt;
    }
    // A float frame time of 1/60 accumulates slightly above the exact sum; the tolerance only
    // absorbs rounding, never a whole frame.
    constexpr double kTolerance = 1e-7;
    long long frames = 0;
    // The clock is read again on every turn instead of working out a frame count beforehand,
    // because game code run by a frame may change the time scale.
    while (engine::Time::Instance().time() < target - kTolerance) {
        runtime_.StepVirtualFrame();
        ++frames;
        // Without this test a game that sets its time scale to 0 in the middle of the run would
        // keep the loop going for ever, as the clock would never reach the target.
        if (engine::Time::Instance().timeScale() <= 0.0f) {
            break;  // the game stopped its own time: answer what ran
        }
    }
    return frames;
}

// Counts frames, not time, so it also works while the time scale is 0, where advance answers an
// error.
void Console::RunFrames(long long count) {
    for (long long i = 0; i < count; ++i) {
        runtime_.StepVirtualFrame();
    }
}

void Console::RegisterEngineCommands() {
    // Handlers capture this by copy because they outlive the local variable.
    const auto timeNow = [] { return ForDisplay(engine::Time::Instance().time()); };

    Register("advance", [this, timeNow](const CommandLine& line) {
        if (line.args.size() != 1) {
            return Reply::Error("usage: advance SECONDS");
        }
        const auto seconds = ParseNumber(line.args[0]);
        if (!seconds || *seconds < 0.0) {
            return Reply::Error("advance: not a number of seconds >= 0: " +
                                std::string(line.args[0]));
        }
        // Game time one frame adds, used to estimate the frames before any of them runs. At time
        // scale 1 the limit of 10,000,000 frames is reached at about 166,667 seconds, at scale 2
        // at twice that. A scale of 0 skips the division and is left to AdvanceGameTime, which
        // answers no value for it.
        const double step = static_cast<double>(engine::Time::Instance().timeScale()) / 60.0;
        if (step > 0.0 && *seconds / step > static_cast<double>(kMaxFramesPerCommand)) {
            return Reply::Error("advance: more than " + std::to_string(kMaxFramesPerCommand) +
                                " frames in one command");
        }
        // The real time the frames took, so that a script can tell its own speed.
        const double began = engine::SteadySeconds();
        const auto frames = AdvanceGameTime(*seconds);
        const double wall = engine::SteadySeconds() - began;
        if (!frames) {
            return Reply::Error("advance: timeScale is 0, game time does not move");
        }
        return Reply::Ok({{"frames", *frames}, {"time", timeNow()}, {"wall", ForDisplay(wall)}});
    });

    Register("frames", [this, timeNow](const CommandLine& line) {
        if (line.args.size() != 1) {
            return Reply::Error("usage: frames N");
        }
        const auto count = ParseInteger(line.args[0]);
        if (!count || *count < 0) {
            return Reply::Error("frames: not a whole number >= 0: " + std::string(line.args[0]));
        }
        if (*count > kMaxFramesPerCommand) {
            return Reply::Error("frames: more than " + std::to_string(kMaxFramesPerCommand) +
                                " frames in one command");
        }
        RunFrames(*count);
        return Reply::Ok({{"frames", *count}, {"time", timeNow()}});
    });

    Register("clock", [this](const CommandLine& line) {
        if (line.args.size() != 1) {
            return Reply::Error("usage: clock +SECONDS | clock -SECONDS");
        }
        const auto seconds = ParseNumber(line.args[0]);
        if (!seconds) {
            return Reply::Error("clock: not a number of seconds: " + std::string(line.args[0]));
        }
        // The wall clock moves in whole milliseconds: 1.5 becomes 1500 and 0.0004 becomes 0.
        const double ms = std::round(*seconds * 1000.0);
        // Checked before the cast, since converting a double beyond the range of int64_t is
        // undefined. 1e15 is far below that range and also below 2^53, so the rounded number of
        // milliseconds is held exactly.
        if (std::abs(ms) > 1e15) {
            return Reply::Error("clock: out of range: " + std::string(line.args[0]));
        }
        if (!runtime_.MoveWallClock(static_cast<std::int64_t>(ms))) {
            return Reply::Error("clock: the wall clock is not virtual");
        }
        const auto& clock = engine::Clock::Instance();
        // Read after the move, so the answer shows the new time, in UTC and as local text.
        const std::int64_t now = clock.NowUtcMilliseconds();
        return Reply::Ok({{"utcMs", now}, {"local", clock.FormatLocal(now)}});
    });

    Register("state", [this](const CommandLine& line) { return State(line); });

    Register("pref", [this](const CommandLine& line) { return Pref(line); });
    Register("find", [this](const CommandLine& line) { return Find(line); });
    Register("tap", [this](const CommandLine& line) { return Tap(line); });
    // The three pointer commands share one handler, which tells them apart by the command name in
    // the line.
    Register("press", [this](const CommandLine& line) { return Pointer(line); });
    Register("move", [this](const CommandLine& line) { return Pointer(line); });
    Register("release", [this](const CommandLine& line) { return Pointer(line); });

    Register("key", [this](const CommandLine& line) {
        if (line.args.size() != 1 || line.args[0] != "back") {
            return Reply::Error("usage: key back");
        }
        runtime_.ScriptBackKey();
        runtime_.StepVirtualFrame();
        return Reply::Ok();
    });

    Register("pause", [this](const CommandLine& line) {
        if (!line.args.empty()) {
            return ExpectNoArgs(line);
        }
        if (!runtime_.Pause()) {
            return Reply::Error("pause: already paused");
        }
        return Reply::Ok({{"paused", true}});
    });

    Register("resume", [this](const CommandLine& line) {
        if (!line.args.empty()) {
            return ExpectNoArgs(line);
        }
        if (!runtime_.Resume()) {
            return Reply::Error("resume: not paused");
        }
        return Reply::Ok({{"paused", false}});
    });

    Register("quit", [this](const CommandLine& line) { return Quit(line); });

    Register("log", [](const CommandLine& line) {
        if (!line.args.empty()) {
            return ExpectNoArgs(line);
        }
        return Reply::Ok({{"lines", engine::log::TakeRecentLines()}});
    });

    Register("screenshot", [this](const CommandLine& line) {
        // Takes the rest of the line instead of the first argument, so a file name may contain
        // spaces. The find and tap commands read their object path in the same way.
        const std::string path(line.RestAfter(0));
        if (path.empty()) {
            return Reply::Error("usage: screenshot FILE");
        }
        if (!runtime_.Screenshot(path)) {
            return Reply::Error("screenshot: cannot write " + path);
        }
        // The size in the answer is the runtime's design size cut to whole numbers; it is not read
        // back from the written file.
        const engine::Vec2 size = runtime_.options().designSize;
        return Reply::Ok({{"file", path},
                          {"width", static_cast<int>(size.x)},
                          {"height", static_cast<int>(size.y)}});
    });
}

Reply Console::State(const CommandLine& line) {
    ordered_json state =
        line.args.empty() ? commands_.WriteState() : commands_.WriteState(line.args);
    // Each requested name is looked up in the result, so a misspelt member gives an error instead
    // of an answer that silently lacks it. The first one missing is the one reported.
    for (const std::string_view name : line.args) {
        if (!state.contains(name)) {
            return Reply::Error("state: no member " + std::string(name));
        }
    }
    // Written last, so it replaces a member called time that a state provider may have written.
    state["time"] = ForDisplay(engine::Time::Instance().time());
    return Reply::Ok(std::move(state));
}

namespace {

// The one object `path` names (see Scene::FindAll); else nullptr and the error answer: no such
// object, or an ambiguous path with the full paths of its matches.
const engine::GameObject* FindOne(const engine::Scene& scene, std::string_view command,
                                  std::string_view path, std::string& error) {
    const std::vector<engine::GameObject*> matches = scene.FindAll(path);
    if (matches.size() == 1) {
        return matches.front();
    }
    if (matches.empty()) {
        error = std::string(command) + ": no object " + std::string(path);
        return nullptr;
    }
    error = std::string(command) + ": " + std::string(path) + " is ambiguous, it names";
    // Lists the full path of every match, so that the script's author can pick one that names a
    // single object.
    for (std::size_t i = 0; i < matches.size(); ++i) {
        error += (i == 0 ? " " : ", ") + matches[i]->Path();
    }
    return nullptr;
}

}  // namespace

// Inactive objects are answered too, with both active flags, so a script can check that something
// is hidden. The tap command refuses them.
Reply Console::Find(const CommandLine& line) {
    const std::string_view path = line.RestAfter(0);
    if (path.empty()) {
        return Reply::Error("usage: find PATH");
    }
    std::string error;
    const engine::GameObject* object = FindOne(runtime_.scene(), "find", path, error);
    if (object == nullptr) {
        return Reply::Error(std::move(error));
    }
    // Stays JSON null when neither the object nor its children have a text, which keeps that case
    // apart from a label whose text is empty.
    ordered_json text = nullptr;
    if (const auto* label = object->GetComponentInChildren<engine::Text>()) {
        text = label->text();
    }
    const engine::Rect world = object->transform().WorldRect();
    return Reply::Ok({{"active", object->activeSelf()},
                      {"activeInHierarchy", object->activeInHierarchy()},
                      {"text", std::move(text)},
                      {"position", PointForDisplay(object->transform().WorldCenter())},
                      {"size", PointForDisplay({world.width, world.height})}});
}

Reply Console::Tap(const CommandLine& line) {
    const std::string_view path = line.RestAfter(0);
    if (path.empty()) {
        return Reply::Error("usage: tap PATH");
    }
    std::string error;
    const engine::GameObject* object = FindOne(runtime_.scene(), "tap", path, error);
    if (object == nullptr) {
        return Reply::Error(std::move(error));
    }
    if (!object->activeInHierarchy()) {
        return Reply::Error("tap: object is not active: " + std::string(path));
    }
    // Read once, before any frame runs: the press may move or destroy the object, so the release
    // goes to the same point and the object is not touched again.
    const engine::Vec2 at = object->transform().WorldCenter();
    // The runtime is given only a point, not the object that was found. Press and release fall in
    // separate frames, so one tap costs two frames, or 2/60 s of game time at time scale 1.
    runtime_.ScriptPointerDown(at);
    runtime_.StepVirtualFrame();
    runtime_.ScriptPointerUp(at);
    runtime_.StepVirtualFrame();
    return Reply::Ok({{"position", PointForDisplay(at)}});
}

Reply Console::Pointer(const CommandLine& line) {
    const auto at = ParsePoint(line);
    if (!at) {
        return Reply::Error("usage: " + std::string(line.name) +
                            " X Y (design coordinates, finite numbers)");
    }
    if (line.name == "press") {
        runtime_.ScriptPointerDown(*at);
    } else if (line.name == "move") {
        runtime_.ScriptPointerMove(*at);
    } else {
        // Only press, move and release are registered with this handler, so what remains is the
        // release.
        runtime_.ScriptPointerUp(*at);
    }
    runtime_.StepVirtualFrame();
    return Reply::Ok({{"position", PointForDisplay(*at)}});
}

// Setting quit_ is what stops Run before it reads another line; the handler still returns, so quit
// itself gets an answer.
Reply Console::Quit(const CommandLine& line) {
    if (!line.args.empty()) {
        return ExpectNoArgs(line);
    }
    runtime_.Quit();
    quit_ = true;
    return Reply::Ok();
}

Reply Console::Pref(const CommandLine& line) {
    static constexpr const char* kUsage =
        "usage: pref get K | pref set K int|float|string V | pref del K";
    if (prefs_ == nullptr) {
        return Reply::Error("pref: no preference store");
    }
    if (line.args.size() < 2) {
        return Reply::Error(kUsage);
    }
    const std::string_view verb = line.args[0];
    const std::string_view key = line.args[1];
    // The argument count is part of the condition, so a get with an extra argument falls through
    // to the general usage error further down. The same holds for del.
    if (verb == "get" && line.args.size() == 2) {
        const auto value = prefs_->Get(key);
        if (!value) {
            return Reply::Ok({{"type", "none"}, {"value", nullptr}});
        }
        if (const auto* i = std::get_if<std::int32_t>(&*value)) {
            return Reply::Ok({{"type", "int"}, {"value", *i}});
        }
        if (const auto* f = std::get_if<float>(&*value)) {
            return Reply::Ok({{"type", "float"}, {"value", FloatForDisplay(*f)}});
        }
        // Whatever is neither int nor float is taken as a string; std::get would throw if
        // PrefValue held some other type, so a new type needs its own branch above.
        return Reply::Ok({{"type", "string"}, {"value", std::get<std::string>(*value)}});
    }
    if (verb == "del" && line.args.size() == 2) {
        // Asked before the deletion, as the store could not tell afterwards. Deleting a key that
        // does not exist is no error by itself; the answer then says deleted is false.
        const bool existed = prefs_->HasKey(key);
        if (!prefs_->DeleteKey(key)) {
            return Reply::Error("pref del: the store refused the change");
        }
        return Reply::Ok({{"deleted", existed}});
    }
    if (verb != "set" || line.args.size() < 3) {
        return Reply::Error(kUsage);
    }
    const std::string_view type = line.args[2];
    std::optional<engine::PrefValue> value;
    if (type == "string") {
        // A string value is the rest of the line, spaces included, which is why this branch comes
        // before the check for exactly four arguments.
        value = std::string(line.RestAfter(3));
    } else if (line.args.size() != 4) {
        return Reply::Error("usage: pref set K " + std::string(type) + " V");
    } else if (type == "int") {
        const auto parsed = ParseInteger(line.args[3]);
        // Checked in the wide type, so the cast below keeps the value: 2147483647 passes and
        // 2147483648 is refused.
        if (!parsed || *parsed < INT32_MIN || *parsed > INT32_MAX) {
            return Reply::Error("pref set: not a 32-bit integer: " + std::string(line.args[3]));
        }
        value = static_cast<std::int32_t>(*parsed);
    } else if (type == "float") {
        const auto parsed = ParseNumber(line.args[3]);
        // Compared as a double before narrowing, so that a number such as 1e39 is refused and not
        // stored as infinity.
        if (!parsed || std::abs(*parsed) > static_cast<double>(FLT_MAX)) {
            return Reply::Error("pref set: not a float: " + std::string(line.args[3]));
        }
        value = static_cast<float>(*parsed);
    } else {
        return Reply::Error("pref set: type must be int, float or string, not " +
                            std::string(type));
    }
    if (!prefs_->Set(key, std::move(*value))) {
        // The value lives in memory for this run, but the script must not believe it was saved.
        return Reply::Error("pref set: not written to storage (kept for this run only)");
    }
    return Reply::Ok();
}

}  // namespace app
