/*
 * Decides which server settings the game runs with. LoadNetSettings reads the file in the data
 * folder and replaces unusable hosts, folder or worker count with their defaults, field by field,
 * so a bad file does not stop the game. ApplyNetOverrides then puts the command line on top and is
 * stricter: a bad host makes it return false, which InstallNet turns into a refusal. Both use the
 * same host check, which works on text alone and looks nothing up.
 */
#include "game/net/net_settings.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <charconv>

#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"

namespace wumble {
namespace {

// The whole text must be the number: "80a" fails on the end test, "-1" and "70000" on the range.
// Leading zeros pass within the five characters.
bool IsPort(std::string_view text) {
    if (text.empty() || text.size() > 5) {
        return false;
    }
    int port = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), port);
    return ec == std::errc() && end == text.data() + text.size() && port >= 1 && port <= 65535;
}

bool IsHostNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_';
}

bool IsIpv6Char(char c) {
    return (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || (c >= '0' && c <= '9') || c == ':' ||
           c == '.';
}

}  // namespace

bool IsValidServerHost(std::string_view host) {
    if (host.empty() || host.size() > 255) {
        return false;
    }
    std::string_view name = host;
    std::string_view port;
    if (host.front() == '[') {
        const std::size_t close = host.find(']');
        // The bracket needs at least two characters inside: "[::]" closes at index 3 and passes,
        // "[:]" closes at 2 and fails.
        if (close == std::string_view::npos || close < 3) {
            return false;
        }
        name = host.substr(1, close - 1);
        // What follows the bracket is either nothing or a colon with a port: "[::1]:8443" leaves
        // ":8443".
        const std::string_view rest = host.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':' || !IsPort(rest.substr(1))) {
                return false;
            }
        }
        for (const char c : name) {
            if (!IsIpv6Char(c)) {
                return false;
            }
        }
        // A colon is required, so an IPv4 address in brackets is refused. The characters are
        // checked, not the full IPv6 grammar.
        return name.find(':') != std::string_view::npos;
    }
    // Splitting at the first colon makes an IPv6 address without brackets fail: "fe80::1" leaves
    // ":1" as its port.
    if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        name = host.substr(0, colon);
        port = host.substr(colon + 1);
        if (!IsPort(port)) {
            return false;
        }
    }
    // Tested after the port is cut off, so ":80", which has no name, is caught here.
    if (name.empty() || name.front() == '.' || name.front() == '-') {
        return false;
    }
    for (const char c : name) {
        if (!IsHostNameChar(c)) {
            return false;
        }
    }
    return true;
}

// Cuts the port off and keeps the brackets: "[::1]:8443" gives "[::1]", "localhost:8080" gives
// "localhost". It does not validate; a bracket that never closes returns the text unchanged.
std::string_view ServerHostName(std::string_view host) {
    if (!host.empty() && host.front() == '[') {
        const std::size_t close = host.find(']');
        return close == std::string_view::npos ? host : host.substr(0, close + 1);
    }
    return host.substr(0, host.find(':'));
}

// A relative path of plain segments; empty is allowed and means no folder. Refusing "." and ".."
// keeps the path from climbing out of where it is appended.
bool IsValidContentFolder(std::string_view folder) {
    if (folder.empty()) {
        return true;
    }
    std::size_t start = 0;
    // The test is <= so that a trailing slash is seen: for "a/" the second round starts at 2, the
    // size, finds an empty segment and refuses. For "a/b" start ends at 4, past the size of 3.
    while (start <= folder.size()) {
        const std::size_t end = std::min(folder.find('/', start), folder.size());
        const std::string_view segment = folder.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") {
            return false;
        }
        for (const char c : segment) {
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                               (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
            if (!plain) {
                return false;
            }
        }
        start = end + 1;
    }
    return true;
}

NetSettings LoadNetSettings(const std::filesystem::path& dataDir) {
    NetSettings defaults;
    const std::filesystem::path file = dataDir / kNetSettingsFileName;
    const engine::paths::FileRead read =
        engine::paths::ReadRegularFile(file, kMaxNetSettingsFileBytes);
    // A missing file is normal and stays silent; a file that exists but cannot be read is logged.
    // Both give the defaults.
    if (read.status == engine::paths::FileRead::Status::Missing) {
        return defaults;
    }
    if (read.status != engine::paths::FileRead::Status::Read) {
        engine::log::Error(fmt::format("{}; default server settings in use", read.error));
        return defaults;
    }
    engine::json::ParseReport report;
    auto parsed = engine::json::Parse<NetSettings>(read.text, &report);
    if (!parsed) {
        engine::log::Error(
            fmt::format("{}: not a JSON object; default server settings in use", file.string()));
        return defaults;
    }
    if (report.wrongKindFields > 0) {
        engine::log::Warn(fmt::format("{}: {} field(s) of the wrong kind keep their defaults",
                                      file.string(), report.wrongKindFields));
    }
    // The file's values are checked one at a time from here on, so one bad field does not cost the
    // others.
    NetSettings settings = *parsed;
    const auto checkHost = [&](std::string& host, const std::string& fallback, const char* name) {
        if (!IsValidServerHost(host)) {
            engine::log::Warn(fmt::format("{}: {} is not a host[:port]; keeping {}", file.string(),
                                          name, fallback));
            host = fallback;
        }
    };
    checkHost(settings.server_host_us, defaults.server_host_us, "server_host_us");
    checkHost(settings.server_host_ap, defaults.server_host_ap, "server_host_ap");
    // An empty old content host is a valid choice and is kept; the other hosts must be filled in.
    if (!settings.content_host_old.empty()) {
        checkHost(settings.content_host_old, defaults.content_host_old, "content_host_old");
    }
    checkHost(settings.content_host, defaults.content_host, "content_host");
    if (!IsValidContentFolder(settings.content_folder)) {
        engine::log::Warn(fmt::format("{}: content_folder is not a plain folder path; keeping {}",
                                      file.string(), defaults.content_folder));
        settings.content_folder = defaults.content_folder;
    }
    if (settings.workers < 1 || settings.workers > 64) {
        engine::log::Warn(fmt::format("{}: workers must be 1 to 64; keeping {}", file.string(),
                                      defaults.workers));
        settings.workers = defaults.workers;
    }
    // A relative path counts from the data folder, not the working directory. It must be resolved
    // before the file check below, which would otherwise look in the wrong place.
    if (!settings.ca_file.empty() && std::filesystem::path(settings.ca_file).is_relative()) {
        settings.ca_file = (dataDir / settings.ca_file).string();
    }
    if (!settings.ca_file.empty()) {
        const engine::paths::FileCheck check =
            engine::paths::CheckRegularFile(settings.ca_file, kMaxCaFileBytes);
        // The two cases differ on purpose: a path that names no file stays in the settings, while
        // one that exists but fails the check is cleared.
        if (!check.exists) {
            engine::log::Warn(
                fmt::format("{}: ca_file names no file; the server's certificate will be refused",
                            file.string()));
        } else if (check.error) {
            // Never handed to the transport, which would read a FIFO or a device for ever.
            engine::log::Warn(fmt::format(
                "{}: ca_file {}; the system's certificate authorities are trusted instead",
                file.string(), *check.error));
            settings.ca_file.clear();
        }
    }
    return settings;
}

// Goes through all overrides even after a bad one, so two bad hosts are both logged in one start.
// A refused host leaves the old value in `settings`.
bool ApplyNetOverrides(NetSettings& settings, const NetOverrides& overrides) {
    bool allTaken = true;
    const auto host = [&](const std::optional<std::string>& value, std::string& target,
                          const char* flag) {
        if (!value) {
            return;
        }
        if (!IsValidServerHost(*value)) {
            engine::log::Error(fmt::format("{}: not a host[:port]; ignored", flag));
            allTaken = false;
            return;
        }
        target = *value;
    };
    host(overrides.serverHostUs, settings.server_host_us, "--server-host-us");
    host(overrides.serverHostAp, settings.server_host_ap, "--server-host-ap");
    // Taken as given, without the data folder in front, unlike the file's ca_file. An empty value
    // clears the setting, and a missing file brings a warning but does not make the result false.
    if (overrides.caFile) {
        std::error_code ec;
        if (!overrides.caFile->empty() &&
            !std::filesystem::is_regular_file(*overrides.caFile, ec)) {
            engine::log::Warn("--ca-file: no such file; the server's certificate will be refused");
        }
        settings.ca_file = *overrides.caFile;
    }
    // Absent means no opinion: the value loaded from the file stays.
    if (overrides.allowLoopbackHttp) {
        settings.allow_loopback_http = *overrides.allowLoopbackHttp;
    }
    return allTaken;
}

}  // namespace wumble
