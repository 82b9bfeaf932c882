/*
 * Turns a console line into words and a command's result into a line of JSON. Parse makes views
 * into the caller's buffer without copying, so that buffer must outlive the CommandLine; RestAfter
 * relies on those same views to find its place in the text. Replies are built through Ok or Error
 * and written by Serialize. The number helpers read arguments strictly and prepare floats for
 * answers.
 */
#include "engine/console/command_line.hpp"

#include <charconv>
#include <cmath>
#include <utility>

namespace engine::console {

using nlohmann::ordered_json;

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

}  // namespace

CommandLine CommandLine::Parse(std::string_view line) {
    CommandLine out;
    // Drops the carriage return of a CRLF line ending, so that RestAfter does not hand it on as
    // part of a value.
    if (!line.empty() && line.back() == '\r') {
        line.remove_suffix(1);
    }
    out.text = line;
    std::size_t i = 0;
    bool first = true;
    while (i < line.size()) {
        while (i < line.size() && IsSpace(line[i])) {
            ++i;
        }
        const std::size_t start = i;
        while (i < line.size() && !IsSpace(line[i])) {
            ++i;
        }
        // Only trailing blanks were left; stopping here keeps an empty word out of the arguments.
        if (i == start) {
            break;
        }
        const std::string_view word = line.substr(start, i - start);
        if (first) {
            out.name = word;
            first = false;
        } else {
            out.args.push_back(word);
        }
    }
    return out;
}

std::string_view CommandLine::RestAfter(std::size_t count) const {
    // The position just past the last consumed word, from which one separator is skipped.
    const std::string_view last = count == 0 ? name : (count <= args.size() ? args[count - 1] : "");
    // A missing word has to stop here: the offset below is a pointer difference, valid only for a
    // view into `text`. For "say  hi there" with two spaces after the name, count 0 gives " hi
    // there" and count 1 gives "there".
    if (last.empty() || count > args.size()) {
        return {};
    }
    std::size_t pos = static_cast<std::size_t>(last.data() - text.data()) + last.size();
    if (pos < text.size()) {
        ++pos;  // exactly one separator
    }
    return text.substr(pos);
}

Reply Reply::Ok(ordered_json fields) {
    Reply r;
    // Anything but an object, such as null or an array, is replaced by an empty object, since
    // Serialize walks named members.
    r.fields_ = fields.is_object() ? std::move(fields) : ordered_json::object();
    return r;
}

Reply Reply::Error(std::string message) {
    Reply r;
    r.ok_ = false;
    r.error_ = std::move(message);
    return r;
}

std::string Reply::Serialize() const {
    ordered_json out = ordered_json::object();
    out["ok"] = ok_;
    if (!ok_) {
        out["error"] = error_;
    } else {
        for (const auto& [key, value] : fields_.items()) {
            // The status is written first, and a field of the same name is skipped so that it
            // cannot overwrite it.
            if (key != "ok") {
                out[key] = value;
            }
        }
    }
    // Replacement of invalid UTF-8 keeps the answer one valid JSON line whatever a text holds.
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::optional<long long> ParseInteger(std::string_view word) {
    // from_chars does not accept a leading '+', so it is taken off here. A lone "+" leaves an
    // empty word and is refused below.
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
    }
    long long value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // "12x" stops before the end of the word and a value too large for long long sets an error
    // code; both give nullopt.
    if (word.empty() || ec != std::errc{} || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<double> ParseNumber(std::string_view word) {
    if (!word.empty() && word.front() == '+') {
        word.remove_prefix(1);
    }
    double value = 0.0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars also reads "inf" and "nan", which the finite check turns away. "1e3" is accepted
    // as 1000.
    if (word.empty() || ec != std::errc{} || end != word.data() + word.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

double FloatForDisplay(float value) {
    char buf[32];
    // Without a precision, to_chars writes the shortest text that restores the float; reading that
    // text as a double gives the value to show. The buffer has room for any float in this form.
    const auto end = std::to_chars(buf, buf + sizeof buf, value).ptr;
    double out = 0.0;
    std::from_chars(buf, end, out);
    return out;
}

ordered_json PointForDisplay(Vec2 point) {
    return ordered_json::array({FloatForDisplay(point.x), FloatForDisplay(point.y)});
}

}  // namespace engine::console
