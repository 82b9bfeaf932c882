/*
 * Answers the game's Android calls on a desktop from settings, locale variables and files in the
 * data folder. Country and language are worked out at each call: a setting that passed the
 * constructor's check wins, then the locale, then a fixed fallback. The device token is loaded or
 * made at the first request and held in memory from then on. Analytics, attribution and revenue
 * events all go through Send, which commits the preferences, queues the event for TakeEvents and
 * then appends it to a file. File failures are logged, not reported to the caller.
 */
#include "platform/android/desktop_android_side.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>

#include "engine/core/random.hpp"
#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"
#include "engine/prefs/pref_store.hpp"
#include "platform/android/android_events.hpp"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Compares ranges instead of calling std::isalpha, so the result does not depend on the C locale
// and a negative char is simply not a letter.
bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// A device id file holds one id and a line end; anything much larger is not one.
constexpr std::size_t kMaxDeviceIdFileBytes = 4096;

// 32 hexadecimal digits from the system's secure random source; empty (logged) when the source
// cannot be read, which leaves the run without a token rather than with a guessable one.
std::string NewDeviceId() {
    if (auto id = engine::SecureRandomHex(16)) {
        return *id;
    }
    engine::log::Error(
        "device id: the system's secure random source cannot be read; this run "
        "has no device id");
    return {};
}

// A free name beside `file` for a copy kept aside: "<file>.corrupt", then "<file>.corrupt-2"…
fs::path AsideName(const fs::path& file) {
    fs::path candidate = file;
    candidate += ".corrupt";
    // Each round starts again from `file` so that suffixes do not pile up. The bound ends the
    // search at ".corrupt-999".
    for (int n = 2; fs::exists(candidate) && n < 1000; ++n) {
        candidate = file;
        candidate += ".corrupt-" + std::to_string(n);
    }
    return candidate;
}

}  // namespace

DesktopAndroidSide::DesktopAndroidSide(DesktopAndroidSettings settings)
    : settings_(std::move(settings)) {
    // Locale() calls env without checking it, so an empty one is replaced here.
    if (!settings_.env) {
        settings_.env = engine::paths::SystemEnvironment();
    }
    // A bad value is dropped here so that getCountryCode can dereference the normalized result
    // unchecked. A good one keeps its spelling: "de" stays "de" in the settings and becomes "DE"
    // when asked for.
    if (settings_.country && !NormalizeCountry(*settings_.country)) {
        engine::log::Warn("country setting \"" + *settings_.country +
                          "\" is not a two-letter code; using the locale's");
        settings_.country.reset();
    }
    // The same rule serves getSystemLanguage: "EN" and "deu" are kept, while "e" and "en-US" are
    // dropped for their length.
    if (settings_.language && !NormalizeLanguage(*settings_.language)) {
        engine::log::Warn("language setting \"" + *settings_.language +
                          "\" is not a language code; using the locale's");
        settings_.language.reset();
    }
}

// Cuts off the encoding or modifier, then splits at the first underscore. Each half is checked on
// its own, so a bad one leaves only its own field empty: "sr_RS@latin" gives {"sr", "RS"},
// "es_419" gives {"es", ""}, and "en" gives {"en", ""}.
DesktopAndroidSide::LocaleParts DesktopAndroidSide::ParseLocale(std::string_view name) {
    LocaleParts parts;
    name = name.substr(0, name.find_first_of(".@"));
    if (name.empty() || name == "C" || name == "POSIX") {
        return parts;
    }
    const std::size_t underscore = name.find('_');
    if (auto language = NormalizeLanguage(name.substr(0, underscore))) {
        parts.language = *language;
    }
    if (underscore != std::string_view::npos) {
        if (auto country = NormalizeCountry(name.substr(underscore + 1))) {
            parts.country = *country;
        }
    }
    return parts;
}

std::optional<std::string> DesktopAndroidSide::NormalizeCountry(std::string_view code) {
    if (code.size() != 2 || !IsAsciiLetter(code[0]) || !IsAsciiLetter(code[1])) {
        return std::nullopt;
    }
    // The braces matter: with parentheses the two characters would be taken as a repeat count and
    // a fill character.
    return std::string{Upper(code[0]), Upper(code[1])};
}

std::optional<std::string> DesktopAndroidSide::NormalizeLanguage(std::string_view code) {
    if (code.size() < 2 || code.size() > 3) {
        return std::nullopt;
    }
    std::string language;
    for (char c : code) {
        if (!IsAsciiLetter(c)) {
            return std::nullopt;
        }
        language += Lower(c);
    }
    return language;
}

// Accepts more than NewDeviceId makes, so an id of another length or alphabet within these limits
// is kept. Whitespace is refused, which is why the caller strips the line end first.
bool DesktopAndroidSide::IsUsableDeviceId(std::string_view id) {
    if (id.empty() || id.size() > 128) {
        return false;
    }
    for (char c : id) {
        if (!(IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == '_')) {
            return false;
        }
    }
    return true;
}

DesktopAndroidSide::LocaleParts DesktopAndroidSide::Locale() const {
    // The first variable that is set and not empty decides, even if nothing can be parsed from it:
    // LC_ALL=C with LANG=de_DE.UTF-8 gives empty parts, and LANG is not consulted.
    for (const char* variable : {"LC_ALL", "LANG"}) {
        if (auto value = settings_.env(variable); value && !value->empty()) {
            return ParseLocale(*value);
        }
    }
    return {};
}

// Reads the stored id, or makes one and tries to store it. Trouble with the file costs only
// persistence: the caller still gets an id for this run. The result is empty only when the random
// source fails.
std::string DesktopAndroidSide::LoadOrMakeDeviceId() {
    const fs::path file = settings_.dataDir / kDeviceIdFile;
    const engine::paths::FileRead read =
        engine::paths::ReadRegularFile(file, kMaxDeviceIdFileBytes);
    if (read.status == engine::paths::FileRead::Status::Failed) {
        // Unreadable is not the same as damaged: the file is left alone for a later run.
        engine::log::Error("device id: " + read.error + "; using an id for this run only");
        return NewDeviceId();
    }
    if (read.status != engine::paths::FileRead::Status::Missing) {
        std::string text = read.text;
        // The id is stored with a line end, which IsUsableDeviceId would refuse, so trailing
        // blanks go first.
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' ||
                                 text.back() == '\t')) {
            text.pop_back();
        }
        if (read.status == engine::paths::FileRead::Status::Read && IsUsableDeviceId(text)) {
            return text;
        }
        // A folder, a FIFO, a link to a device or a damaged id: kept aside, never read again.
        const std::string what = read.status == engine::paths::FileRead::Status::Refused
                                     ? read.error
                                     : file.string() + " does not hold a usable id";
        // With an error code the rename reports failure instead of throwing, and the new id can
        // still be made.
        std::error_code ec;
        const fs::path aside = AsideName(file);
        fs::rename(file, aside, ec);
        engine::log::Warn("device id: " + what + "; " +
                          (ec ? "it could not be moved aside (" + ec.message() + ")"
                              : "kept as " + aside.string()) +
                          "; making a new one");
        // The old entry is still in place, so nothing is written over it and the new id lasts for
        // this run only.
        if (ec) {
            return NewDeviceId();
        }
    }
    const std::string id = NewDeviceId();
    // An empty id is not stored: the file would hold just a line end, and the next run would move
    // it aside as damaged.
    if (id.empty()) {
        return id;
    }
    if (auto made = engine::paths::EnsurePrivateDir(settings_.dataDir); !made) {
        engine::log::Error("device id: " + made.error + "; using an id for this run only");
        return id;
    }
    if (auto written = engine::paths::WritePrivateFileAtomic(file, id + "\n"); !written) {
        engine::log::Error("device id: " + written.error + "; using an id for this run only");
    }
    return id;
}

std::string DesktopAndroidSide::getAvailableDeviceInfo() {
    // The optional tells "not asked yet" from "asked, but empty". A failed random source is
    // therefore not tried again, and the token stays the same for the life of this object.
    if (!token_) {
        token_ = LoadOrMakeDeviceId();
    }
    return *token_;
}

void DesktopAndroidSide::Send(AndroidEvent event) {
    // The line reports what the game did: what the game stored before it reaches storage first
    // (see PrefStore::BeginGroup).
    (void)engine::Prefs().Commit();
    // Built before the move on the next line takes the event's contents.
    const std::string line = EventToJsonLine(event) + "\n";
    // Queued before the file is touched, so TakeEvents gets the event whether or not the append
    // works.
    pending_.push_back(std::move(event));

    std::string failure;
    if (auto made = engine::paths::EnsurePrivateDir(settings_.dataDir); !made) {
        failure = made.error;
    } else {
        const fs::path file = settings_.dataDir / kAnalyticsFile;
        // O_NONBLOCK: a FIFO in the file's place must not hold the game up; it is refused below.
        const int fd = ::open(
            file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
        // The type is checked on the open descriptor rather than the path, so the file tested is
        // the one written to.
        struct stat st {};
        if (fd < 0) {
            failure = "cannot open " + file.string() + ": " + std::strerror(errno);
        } else if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            failure = file.string() + " is not a regular file";
            ::close(fd);
        } else {
            // One write per line, so that lines of two processes never interleave.
            const ssize_t written = ::write(fd, line.data(), line.size());
            if (written != static_cast<ssize_t>(line.size())) {
                failure = "cannot append to " + file.string() + ": " + std::strerror(errno);
            }
            ::close(fd);
        }
    }
    // Only the first failure is logged, but later events still try the file, so appending resumes
    // once the cause is gone.
    if (!failure.empty() && !appendFailureLogged_) {
        appendFailureLogged_ = true;
        engine::log::Error("analytics: " + failure + "; events are kept in memory only");
    }
}

void DesktopAndroidSide::firebaseRecord(std::string_view eventName) {
    Send(AnalyticsEvent(eventName, {}));
}

void DesktopAndroidSide::firebaseRecord(std::string_view eventName, const AndroidMap& parameters) {
    Send(AnalyticsEvent(eventName, parameters));
}

void DesktopAndroidSide::adjustTrackEvent(std::string_view eventToken) {
    Send(AttributionEvent(eventToken));
}

void DesktopAndroidSide::adjustTrackAdRevenue(double revenue, std::string_view networkName,
                                              std::string_view adUnitId) {
    Send(RevenueEvent(revenue, networkName, adUnitId));
}

std::string DesktopAndroidSide::getCountryCode() {
    if (settings_.country) {
        return *NormalizeCountry(*settings_.country);
    }
    if (std::string country = Locale().country; !country.empty()) {
        return country;
    }
    return "US";
}

void DesktopAndroidSide::JumpToGPStore() {
    ++storePageRequests_;
    engine::log::Info("JumpToGPStore: the app's store page would open here");
}

void DesktopAndroidSide::onExceptionLog(std::string_view message, std::string_view stackTrace) {
    engine::log::Info("onExceptionLog: " + std::string(message) + "\n" + std::string(stackTrace));
}

AndroidAnswer<std::string> DesktopAndroidSide::getNetworkOperator() {
    return AndroidAnswer<std::string>::Ok(settings_.networkOperator);
}

// Ignores the country setting and has no "US" fallback, unlike getCountryCode. With the setting
// "de" and a locale of fr_FR.UTF-8, this answers "FR" and getCountryCode answers "DE".
AndroidAnswer<std::string> DesktopAndroidSide::getLocaleCountry() {
    return AndroidAnswer<std::string>::Ok(Locale().country);
}

std::string DesktopAndroidSide::getSystemLanguage() {
    if (settings_.language) {
        return *NormalizeLanguage(*settings_.language);
    }
    std::string language = Locale().language;
    return language.empty() ? "en" : language;
}

AndroidAnswer<PackageTimes> DesktopAndroidSide::getPackageTimes() {
    return AndroidAnswer<PackageTimes>::Ok(settings_.packageTimes.value_or(PackageTimes{}));
}

void DesktopAndroidSide::ShowToast(std::string_view text) {
    if (toastSink_) {
        toastSink_(text);
    } else {
        engine::log::Info("toast: " + std::string(text));
    }
}

// Leaves an empty queue behind, so an event is handed out once. The lines already in the analytics
// file are not affected.
std::vector<AndroidEvent> DesktopAndroidSide::TakeEvents() {
    return std::exchange(pending_, {});
}

}  // namespace platform
