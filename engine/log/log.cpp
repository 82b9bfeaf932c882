/*
 * Sends each message to up to three places under one lock: the spdlog sink, a bounded buffer of
 * recent entries, and the captures alive at that moment. The free functions all go through the
 * single LogState, whose sink logger is made on first use or swapped by the Configure functions.
 * The sink level filters only the sink, so the buffer and the captures also receive quieter lines.
 * The lock is not recursive, so nothing that holds it may log.
 */
#include "engine/log/log.hpp"

#include <spdlog/logger.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>

#include "engine/core/clock.hpp"

namespace engine::log {

namespace {

// The return after the switch covers a value outside the enumeration, which is treated as info.
spdlog::level::level_enum ToSpdlog(Level level) {
    switch (level) {
        case Level::Debug:
            return spdlog::level::debug;
        case Level::Info:
            return spdlog::level::info;
        case Level::Warn:
            return spdlog::level::warn;
        case Level::Error:
            return spdlog::level::err;
    }
    return spdlog::level::info;
}

// The logger gets its own level as well as the check in Write, so both must be changed together;
// SetSinkLevel does that.
std::shared_ptr<spdlog::logger> MakeLogger(spdlog::sink_ptr sink, Level sinkLevel) {
    auto logger = std::make_shared<spdlog::logger>("wumble", std::move(sink));
    // Uptime from the engine's steady clock, level, then the text verbatim. spdlog's own
    // timestamp is not shown: "now" belongs to engine::Clock, which the console can move.
    logger->set_pattern("%v");
    logger->set_level(ToSpdlog(sinkLevel));
    logger->flush_on(spdlog::level::trace);  // every line reaches the file before a crash
    return logger;
}

std::shared_ptr<spdlog::logger> MakeStderrLogger(Level sinkLevel) {
    return MakeLogger(std::make_shared<spdlog::sinks::stderr_sink_mt>(), sinkLevel);
}

// The sink holds one line per message: line breaks inside a message are written as "\n" and
// "\r" so that a reader of the file can split it on lines.
void AppendOneLine(std::string& line, std::string_view message) {
    for (char c : message) {
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else {
            line += c;
        }
    }
}

}  // namespace

// Everything behind one lock: lines from several threads come out whole and in one order in the
// sink, the buffer and the captures.
struct LogState {
    std::mutex mutex;
    Level sinkLevel = Level::Info;
    // Null until the first write or Configure call.
    std::shared_ptr<spdlog::logger> logger;
    std::deque<Entry> recent;
    // Entries pushed out of the buffer since it was last drained.
    std::size_t dropped = 0;
    // Not owned: each Capture adds itself when constructed and removes itself when destroyed.
    std::vector<Capture*> captures;

    // A function-local static is built on first use, so logging also works from the constructors
    // of other static objects.
    static LogState& Instance() {
        static LogState state;
        return state;
    }

    void Write(Level level, std::string_view message) {
        std::lock_guard lock(mutex);
        if (!logger) {
            logger = MakeStderrLogger(sinkLevel);
        }
        if (level >= sinkLevel) {
            char uptime[32];
            // The uptime is padded to ten characters with three decimals: 12.5 seconds gives "[
            // 12.500] [". The level name and "] " follow.
            std::snprintf(uptime, sizeof uptime, "[%10.3f] [", SteadySeconds());
            std::string line = uptime;
            line += LevelName(level);
            line += "] ";
            AppendOneLine(line, message);
            logger->log(ToSpdlog(level), spdlog::string_view_t(line.data(), line.size()));
        }
        // Making room before the push keeps the buffer at its capacity or below: with 2000 entries
        // held, the next one evicts the oldest and raises the count by one.
        if (recent.size() == kRecentLineCapacity) {
            recent.pop_front();
            ++dropped;
        }
        recent.push_back(Entry{level, std::string(message)});
        for (Capture* capture : captures) {
            capture->entries_.push_back(Entry{level, std::string(message)});
        }
    }

    // The old logger is flushed under the lock before it is replaced, so no line can slip in
    // between and each one goes wholly to the old sink or the new.
    void SetLogger(std::shared_ptr<spdlog::logger> next) {
        std::lock_guard lock(mutex);
        if (logger) {
            logger->flush();
        }
        logger = std::move(next);
    }

    // Entries and drop count are taken and reset in one locked step, so the count always belongs
    // to the entries returned with it.
    std::vector<Entry> TakeRecent(std::size_t* droppedOut) {
        std::lock_guard lock(mutex);
        std::vector<Entry> out(std::make_move_iterator(recent.begin()),
                               std::make_move_iterator(recent.end()));
        recent.clear();
        *droppedOut = dropped;
        dropped = 0;
        return out;
    }

    static void Register(Capture* capture) {
        auto& state = Instance();
        std::lock_guard lock(state.mutex);
        state.captures.push_back(capture);
    }

    // Once this returns, Write can no longer reach the capture, so its memory may go away.
    static void Unregister(Capture* capture) {
        auto& state = Instance();
        std::lock_guard lock(state.mutex);
        std::erase(state.captures, capture);
    }

    // Returns a copy made under the lock, because other threads may be appending to the capture
    // meanwhile.
    static std::vector<Entry> EntriesOf(const Capture& capture) {
        auto& state = Instance();
        std::lock_guard lock(state.mutex);
        return capture.entries_;
    }
};

std::string_view LevelName(Level level) {
    switch (level) {
        case Level::Debug:
            return "debug";
        case Level::Info:
            return "info";
        case Level::Warn:
            return "warn";
        case Level::Error:
            return "error";
    }
    return "info";
}

void Write(Level level, std::string_view message) {
    LogState::Instance().Write(level, message);
}
void Debug(std::string_view message) {
    Write(Level::Debug, message);
}
void Info(std::string_view message) {
    Write(Level::Info, message);
}
void Warn(std::string_view message) {
    Write(Level::Warn, message);
}
void Error(std::string_view message) {
    Write(Level::Error, message);
}

// The level is copied in a short locked block that ends before SetLogger, which takes the same
// lock and would otherwise deadlock.
bool ConfigureFileLog(const std::filesystem::path& file) {
    auto& state = LogState::Instance();
    Level sinkLevel;
    {
        std::lock_guard lock(state.mutex);
        sinkLevel = state.sinkLevel;
    }
    std::string failure;
    try {
        std::error_code ec;
        if (file.has_parent_path()) {
            // The error code is not examined: if the folder is still missing, opening the file
            // below throws, and that message is the one logged.
            std::filesystem::create_directories(file.parent_path(), ec);
        }
        // False means append rather than truncate, so earlier runs' lines stay.
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), false);
        state.SetLogger(MakeLogger(std::move(sink), sinkLevel));
        return true;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // The standard error logger goes in before the error is written, so the failure shows up
    // there.
    state.SetLogger(MakeStderrLogger(sinkLevel));
    Error("cannot open the log file " + file.string() + ": " + failure);
    return false;
}

void ConfigureStderrLog() {
    auto& state = LogState::Instance();
    Level sinkLevel;
    {
        std::lock_guard lock(state.mutex);
        sinkLevel = state.sinkLevel;
    }
    state.SetLogger(MakeStderrLogger(sinkLevel));
}

void SetSinkLevel(Level level) {
    auto& state = LogState::Instance();
    std::lock_guard lock(state.mutex);
    state.sinkLevel = level;
    // Without a logger yet, the stored level is enough: the first write builds one from it.
    if (state.logger) {
        state.logger->set_level(ToSpdlog(level));
    }
}

// Drains the buffer. After 2003 writes since the last drain, it returns the notice "[warn] 3
// earlier log lines were dropped" and then the 2000 kept lines, hence the extra slot reserved.
std::vector<std::string> TakeRecentLines() {
    std::size_t dropped = 0;
    const auto entries = LogState::Instance().TakeRecent(&dropped);
    std::vector<std::string> lines;
    lines.reserve(entries.size() + 1);
    if (dropped > 0) {
        lines.push_back("[warn] " + std::to_string(dropped) + " earlier log lines were dropped");
    }
    for (const auto& entry : entries) {
        std::string line = "[";
        line += LevelName(entry.level);
        line += "] ";
        line += entry.message;
        lines.push_back(std::move(line));
    }
    return lines;
}

// This also resets the drop count, so a later TakeRecentLines will not mention those losses.
std::vector<Entry> TakeRecentEntries() {
    std::size_t dropped = 0;
    return LogState::Instance().TakeRecent(&dropped);
}

Capture::Capture() {
    LogState::Register(this);
}
Capture::~Capture() {
    LogState::Unregister(this);
}

std::vector<Entry> Capture::Entries() const {
    return LogState::EntriesOf(*this);
}

// Searches a snapshot, so the lock is not held during the search. The level must match exactly,
// and an empty text matches any entry at that level.
bool Capture::Contains(Level level, std::string_view text) const {
    const auto entries = Entries();
    return std::any_of(entries.begin(), entries.end(), [&](const Entry& e) {
        return e.level == level && e.message.find(text) != std::string::npos;
    });
}

std::size_t Capture::Count(Level level) const {
    const auto entries = Entries();
    return static_cast<std::size_t>(std::count_if(
        entries.begin(), entries.end(), [&](const Entry& e) { return e.level == level; }));
}

}  // namespace engine::log
