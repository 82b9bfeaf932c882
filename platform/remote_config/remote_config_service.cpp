/*
 * Keeps configuration texts in layers and reads them as typed values. FetchEnded fills the fetched
 * layer, Activate copies it over the active one, and GetValue looks there before it turns to the
 * defaults. The typed getters go through Typed, which parses the text with one of the static
 * readers and falls back to the default, then to zero or false.
 */
#include "platform/remote_config/remote_config_service.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/log/log.hpp"

namespace platform {

namespace {

std::string_view Trim(std::string_view text) {
    // isspace is undefined for negative values, which a plain char can hold, hence the cast.
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

}  // namespace

std::string_view ValueSourceName(ValueSource source) {
    switch (source) {
        case ValueSource::Static:
            return "static";
        case ValueSource::Default:
            return "default";
        case ValueSource::File:
            return "file";
        case ValueSource::Server:
            return "server";
    }
    return "static";
}

void RemoteConfigService::SetDefaults(
    const std::map<std::string, std::string, std::less<>>& defaults) {
    defaults_ = defaults;
}

bool RemoteConfigService::Activate() {
    if (!fetchedNew_) {
        return false;
    }
    // Replaces the whole layer, so a key missing from the latest fetch reads as its default again.
    active_ = fetched_;
    fetchedNew_ = false;
    return true;
}

void RemoteConfigService::FetchEnded(RemoteValues values, const FetchInfo& info) {
    // The status is replaced in any case, the values only on success: a failed fetch leaves
    // earlier values waiting for Activate.
    info_ = info;
    if (info.lastFetchStatus == LastFetchStatus::Success) {
        fetched_ = std::move(values);
        fetchedNew_ = true;
    }
}

RemoteValue RemoteConfigService::GetValue(std::string_view key) const {
    if (const auto it = active_.find(key); it != active_.end()) {
        return it->second;
    }
    if (const auto it = defaults_.find(key); it != defaults_.end()) {
        return RemoteValue{it->second, ValueSource::Default};
    }
    return RemoteValue{};
}

std::string RemoteConfigService::GetString(std::string_view key) const {
    return GetValue(key).text;
}

// With an active "abc" from the server and a default of "5", GetLong logs a warning and returns 5.
template <class T>
T RemoteConfigService::Typed(std::string_view key, std::string_view type,
                             std::optional<T> (*read)(std::string_view)) const {
    const RemoteValue value = GetValue(key);
    if (const auto typed = read(value.text)) {
        return *typed;
    }
    // An unknown key has an empty text, which no reader accepts; it gives zero or false without a
    // log entry.
    if (value.source == ValueSource::Static) {
        return T{};
    }
    engine::log::Warn(fmt::format("Remote value {} is not {} ({}: \"{}\"); its default is read",
                                  key, type, ValueSourceName(value.source), value.text));
    // When the refused text was itself the default, parsing it again would fail the same way.
    if (const auto it = defaults_.find(key);
        it != defaults_.end() && value.source != ValueSource::Default) {
        if (const auto typed = read(it->second)) {
            return *typed;
        }
    }
    return T{};
}

std::int64_t RemoteConfigService::GetLong(std::string_view key) const {
    return Typed<std::int64_t>(key, "an integer", &ReadLong);
}

bool RemoteConfigService::GetBool(std::string_view key) const {
    return Typed<bool>(key, "a flag", &ReadBool);
}

double RemoteConfigService::GetDouble(std::string_view key) const {
    return Typed<double>(key, "a number", &ReadDouble);
}

std::optional<std::int64_t> RemoteConfigService::ReadLong(std::string_view text) {
    text = Trim(text);
    // from_chars takes a minus sign but no plus, so " +42 " reads as 42 only because of this step.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be reached: "12abc" stops at the a and "3.5" at the point, so both are refused.
    // A number beyond 64 bits sets error.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

std::optional<bool> RemoteConfigService::ReadBool(std::string_view text) {
    const std::string lower = Lower(Trim(text));
    if (lower == "true" || lower == "1" || lower == "yes" || lower == "on") {
        return true;
    }
    if (lower == "false" || lower == "0" || lower == "no" || lower == "off") {
        return false;
    }
    return std::nullopt;
}

std::optional<double> RemoteConfigService::ReadDouble(std::string_view text) {
    text = Trim(text);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan", which the last test refuses.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
        !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace platform
