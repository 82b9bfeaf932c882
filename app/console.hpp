#pragma once

#include <functional>
#include <iosfwd>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {
class Runtime;
class PrefStore;
}  // namespace engine

namespace app {

// One console line split into words. The first word is the command's name.
struct CommandLine {
    std::string_view text;  // the whole line, without its line break
    std::string_view name;
    std::vector<std::string_view> args;

    // Splits at runs of spaces and tabs. Empty for a blank line.
    static CommandLine Parse(std::string_view line);
    // The text after the first `count` argument words and the single separator that follows
    // them, kept as written (inner and trailing spaces included): a string value, a path with
    // spaces. Empty when there is nothing after them.
    [[nodiscard]] std::string_view RestAfter(std::size_t count) const;
};

// The answer to one command: `{"ok":true,<fields>}` or `{"ok":false,"error":<message>}`.
class Reply {
  public:
    static Reply Ok(nlohmann::ordered_json fields = nlohmann::ordered_json::object());
    static Reply Error(std::string message);

    [[nodiscard]] bool ok() const { return ok_; }
    [[nodiscard]] const std::string& error() const { return error_; }
    [[nodiscard]] const nlohmann::ordered_json& fields() const { return fields_; }
    // One line of JSON, no line break.
    [[nodiscard]] std::string Serialize() const;

  private:
    bool ok_ = true;
    std::string error_;
    nlohmann::ordered_json fields_ = nlohmann::ordered_json::object();
};

// The script console: reads command lines and answers each with exactly one line of JSON.
// Blank lines and lines starting with '#' get no answer. An unknown command or a bad argument
// answers ok:false and the console goes on. `quit`, or the end of the input, delivers the
// application quit to the scene (its save hooks) and ends the run with exit code 0.
//
// Game code adds its own commands with Register and its own members of `state` with
// AddStateProvider; the engine's commands are registered by the constructor.
class Console {
  public:
    // A typo such as "advance 1e9" must not hang the console: one command runs at most this many
    // frames (about 46 hours of game time at the normal time scale).
    static constexpr long long kMaxFramesPerCommand = 10'000'000;

    using Handler = std::function<Reply(const CommandLine&)>;
    // Adds members to the answer of `state`.
    using StateProvider = std::function<void(nlohmann::ordered_json& state)>;

    // `prefs` may be null: the pref commands then answer an error.
    Console(engine::Runtime& runtime, engine::PrefStore* prefs);

    // Adds or replaces the handler of a command name.
    void Register(std::string name, Handler handler);
    void AddStateProvider(StateProvider provider);
    [[nodiscard]] bool HasCommand(std::string_view name) const;

    // The answer line to one input line; nothing for a blank or comment line. Never throws: a
    // handler's exception becomes an ok:false answer.
    [[nodiscard]] std::optional<std::string> Execute(std::string_view line);

    // Answers every line of `in` on `out` (one flushed line each) until `quit` or the end of the
    // input; then quits as `quit` does. Returns the process's exit code.
    int Run(std::istream& in, std::ostream& out);

    [[nodiscard]] bool quitRequested() const { return quit_; }
    [[nodiscard]] engine::Runtime& runtime() { return runtime_; }

    // Runs virtual frames until `seconds` of game time have passed (at least one frame per
    // call when seconds > 0). Answers the frames run; none when game time cannot move.
    std::optional<long long> AdvanceGameTime(double seconds);
    void RunFrames(long long count);

  private:
    void RegisterEngineCommands();
    Reply State();
    Reply Pref(const CommandLine& line);
    Reply Find(const CommandLine& line);
    Reply Tap(const CommandLine& line);
    Reply Pointer(const CommandLine& line);
    Reply Quit(const CommandLine& line);

    engine::Runtime& runtime_;
    engine::PrefStore* prefs_;
    std::map<std::string, Handler, std::less<>> handlers_;
    std::vector<StateProvider> stateProviders_;
    bool quit_ = false;
};

// Strict number parsing for console arguments: the whole word must be the number.
[[nodiscard]] std::optional<long long> ParseInteger(std::string_view word);
[[nodiscard]] std::optional<double> ParseNumber(std::string_view word);

}  // namespace app
