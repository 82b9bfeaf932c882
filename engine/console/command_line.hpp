#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/math.hpp"

namespace engine::console {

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

// Strict number parsing for console arguments: the whole word must be the number (a leading '+'
// is allowed).
[[nodiscard]] std::optional<long long> ParseInteger(std::string_view word);
[[nodiscard]] std::optional<double> ParseNumber(std::string_view word);

// Number writing for console answers: the shortest decimal that reads back to the same float, so
// that 0.1f is answered as 0.1 and not as the double it widens to (0.10000000149011612).
[[nodiscard]] double FloatForDisplay(float value);
// A point as the pair [x, y], each written by FloatForDisplay.
[[nodiscard]] nlohmann::ordered_json PointForDisplay(Vec2 point);

}  // namespace engine::console
