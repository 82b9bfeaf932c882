/*
 * Splits a Cookie header into name and value pairs, finds a value by name and checks a token's
 * characters. Parsing does not apply the token check, so a caller has to run it on the value it
 * found.
 */
#include "server/core/cookie.hpp"

namespace server {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParseCookieHeader(std::string_view header) {
    std::vector<std::pair<std::string, std::string>> cookies;
    while (!header.empty()) {
        const auto end = header.find(';');
        const std::string_view entry = header.substr(0, end);
        header = end == std::string_view::npos ? std::string_view{} : header.substr(end + 1);
        // Splits at the first "=" only, so "a=1; b=x=y; c" gives a → "1" and b → "x=y", while "c"
        // is dropped.
        const auto equals = entry.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view name = Trim(entry.substr(0, equals));
        if (name.empty()) {
            continue;
        }
        cookies.emplace_back(std::string(name), std::string(Trim(entry.substr(equals + 1))));
    }
    return cookies;
}

std::optional<std::string> CookieValue(
    const std::vector<std::pair<std::string, std::string>>& cookies, std::string_view name) {
    // With duplicate names, the first in header order wins.
    for (const auto& [key, value] : cookies) {
        if (key == name) {
            return value;
        }
    }
    return std::nullopt;
}

bool IsAcceptableToken(std::string_view token) {
    if (token.empty() || token.size() > 512) {
        return false;
    }
    for (const char c : token) {
        // Bytes from 0x80 up fail either way: as negative values where char is signed, otherwise
        // as greater than "~".
        if (c <= ' ' || c > '~' || c == ';' || c == ',') {
            return false;
        }
    }
    return true;
}

}  // namespace server
