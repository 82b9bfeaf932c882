#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/json/json.hpp"

namespace wumble {

// Where the game server is and how the transport may reach it: deployment settings, read from
// "server.json" in the data folder and overridable from the command line. Peer and host
// verification of TLS are always on; `ca_file` only chooses which certificate authorities are
// trusted (empty: the system's).
struct NetSettings {
    // Host, or host:port, of each region's server (the base URL is "https://" + host + "/", or
    // "http://" for a loopback host while allow_loopback_http is on).
    std::string server_host_us = "127.0.0.1:8443";
    std::string server_host_ap = "127.0.0.1:8443";
    // PEM file of the authorities to trust (the local server's certificate for local play). A
    // relative path read from server.json is taken relative to the data folder.
    std::string ca_file;
    // Plain http to a loopback host for local play; https only when false.
    bool allow_loopback_http = false;
    // Transport worker threads (requests sent at the same time), 1 to 64.
    std::int32_t workers = 2;
    // The content-delivery hosts of remote pictures: a picture URL naming the old host is
    // fetched from the current host's product folder instead (both host[:port]; the folder is
    // path segments of letters, digits, "_", "-" and "."). An empty old host rewrites nothing.
    std::string content_host_old = "cdn-old.wumble.example";
    std::string content_host = "cdn.wumble.example";
    std::string content_folder = "wumble";
};
WUMBLE_RECORD(NetSettings, server_host_us, server_host_ap, ca_file, allow_loopback_http, workers,
              content_host_old, content_host, content_folder)

// True for "" and for "/"-separated segments of letters, digits, "_", "-" and "." that are
// neither "." nor "..".
[[nodiscard]] bool IsValidContentFolder(std::string_view folder);

inline constexpr std::string_view kNetSettingsFileName = "server.json";
// Larger files are refused unread: the settings are a few lines, a certificate bundle a few
// hundred kilobytes.
inline constexpr std::size_t kMaxNetSettingsFileBytes = 64 * 1024;
inline constexpr std::size_t kMaxCaFileBytes = 4 * 1024 * 1024;

// True for a host name, an IPv4 address or a bracketed IPv6 address, each with an optional
// ":port" (1..65535): nothing that could change the URL's shape (no scheme, "/", "@", "?", "#",
// blanks or control characters).
[[nodiscard]] bool IsValidServerHost(std::string_view host);

// The host part of a host[:port] ("127.0.0.1:8443" → "127.0.0.1", "[::1]:8443" → "[::1]").
[[nodiscard]] std::string_view ServerHostName(std::string_view host);

// Reads `dataDir`/server.json. A missing file gives the defaults; an entry that is not a regular
// file of at most kMaxNetSettingsFileBytes, or a file that is not a JSON object, gives the
// defaults with an error line; a ca_file that is not a regular file of at most kMaxCaFileBytes
// is dropped with a warning; a field that is invalid (a host that fails
// IsValidServerHost, workers out of range, a wrong kind) keeps its default with a warning.
[[nodiscard]] NetSettings LoadNetSettings(const std::filesystem::path& dataDir);

// Command-line values, each set only when the flag was given:
//   --server-host-us HOST[:PORT]   --server-host-ap HOST[:PORT]   --ca-file PEM
//   --allow-loopback-http
struct NetOverrides {
    std::optional<std::string> serverHostUs;
    std::optional<std::string> serverHostAp;
    std::optional<std::string> caFile;
    std::optional<bool> allowLoopbackHttp;
};

// Applies the given overrides. An invalid host is refused with an error line (the setting keeps
// its value); false when any override was refused.
bool ApplyNetOverrides(NetSettings& settings, const NetOverrides& overrides);

}  // namespace wumble
