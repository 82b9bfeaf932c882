#pragma once

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/console/command_registry.hpp"

namespace engine {
class Runtime;
class PrefStore;
}  // namespace engine

namespace app {

using engine::console::CommandLine;
using engine::console::CommandRegistry;
using engine::console::ParseInteger;
using engine::console::ParseNumber;
using engine::console::Reply;

// The script console: reads command lines and answers each with exactly one line of JSON.
// Blank lines and lines starting with '#' get no answer. An unknown command or a bad argument
// answers ok:false and the console goes on. `quit`, or the end of the input, delivers the
// application quit to the scene (its save hooks) and ends the run with exit code 0.
//
// The console answers from a command registry: its own, or the program's, into which the game's
// entry points registered their commands and `state` members. The constructor adds the engine's
// commands (replacing a game command of the same name).
class Console {
  public:
    // A typo such as "advance 1e9" must not hang the console: one command runs at most this many
    // frames (about 46 hours of game time at the normal time scale).
    static constexpr long long kMaxFramesPerCommand = 10'000'000;

    using Handler = CommandRegistry::Handler;
    using StateProvider = CommandRegistry::StateProvider;

    // `prefs` may be null: the pref commands then answer an error. The first form answers from a
    // registry of its own, the second from `commands`, which must outlive the console.
    Console(engine::Runtime& runtime, engine::PrefStore* prefs);
    Console(engine::Runtime& runtime, engine::PrefStore* prefs, CommandRegistry& commands);

    // Adds or replaces the handler of a command name.
    void Register(std::string name, Handler handler) {
        commands_.Register(std::move(name), std::move(handler));
    }
    void AddStateProvider(StateProvider provider, std::vector<std::string> members) {
        commands_.AddStateProvider(std::move(provider), std::move(members));
    }
    [[nodiscard]] bool HasCommand(std::string_view name) const {
        return commands_.HasCommand(name);
    }

    // The answer line to one input line; nothing for a blank or comment line. Never throws: a
    // handler's exception becomes an ok:false answer.
    [[nodiscard]] std::optional<std::string> Execute(std::string_view line);

    // Runs the scene's first frame (every object started), then answers every line of `in`
    // on `out` (one flushed line each) until `quit` or the end of the input; then quits as `quit`
    // does. Returns the process's exit code.
    int Run(std::istream& in, std::ostream& out);

    [[nodiscard]] bool quitRequested() const { return quit_; }
    [[nodiscard]] engine::Runtime& runtime() { return runtime_; }

    // Runs virtual frames until `seconds` of game time have passed (at least one frame per
    // call when seconds > 0). Answers the frames run; none when game time cannot move.
    std::optional<long long> AdvanceGameTime(double seconds);
    void RunFrames(long long count);

  private:
    void RegisterEngineCommands();
    // `state [MEMBER ...]`: the whole state, or only the members named (an error names one that
    // is not there); `time` always.
    Reply State(const CommandLine& line);
    Reply Pref(const CommandLine& line);
    Reply Find(const CommandLine& line);
    Reply Tap(const CommandLine& line);
    Reply Pointer(const CommandLine& line);
    Reply Quit(const CommandLine& line);

    engine::Runtime& runtime_;
    engine::PrefStore* prefs_;
    std::unique_ptr<CommandRegistry> ownCommands_;
    CommandRegistry& commands_;
    bool quit_ = false;
};

}  // namespace app
