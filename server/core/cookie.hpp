#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// Entries of a "cookie" header, in order: "auth_token=T; bc_v=3; organic=0" and the event form
// "auth_token=T; init_version=105; bc_v=3;" (trailing separator) both read. Entries without "="
// and empty names are skipped; blanks around names and values are trimmed.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> ParseCookieHeader(
    std::string_view header);

// The value of the first entry named `name`, or nothing.
[[nodiscard]] std::optional<std::string> CookieValue(
    const std::vector<std::pair<std::string, std::string>>& cookies, std::string_view name);

// A token the server accepts as a player's identity: 1 to 512 printable ASCII characters without
// blanks, ";" or ",". Anything else counts as no token.
[[nodiscard]] bool IsAcceptableToken(std::string_view token);

}  // namespace server
