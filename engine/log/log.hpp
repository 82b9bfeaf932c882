#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// The engine log: one line per message, the message text verbatim (no format parsing, so texts
// with braces or in any language pass through unchanged). Lines go to a file when one is
// configured, else to standard error; never to standard output, which belongs to the script
// console. Every line is also kept in a bounded in-memory buffer that the console drains. Safe to
// call from any thread.
namespace engine::log {

enum class Level { Debug, Info, Warn, Error };

void Debug(std::string_view message);
void Info(std::string_view message);
void Warn(std::string_view message);
void Error(std::string_view message);
void Write(Level level, std::string_view message);

// Lower-case level name: "debug", "info", "warn", "error".
[[nodiscard]] std::string_view LevelName(Level level);

// Sends lines to `file` (appended; the parent folder is created if missing, with the process's
// default mode: callers that need a private folder make it first). Returns false, keeps standard
// error and logs why when the file cannot be opened.
bool ConfigureFileLog(const std::filesystem::path& file);
// Sends lines to standard error (the default).
void ConfigureStderrLog();
// Lines below `level` are not written to the sink (default Info). The in-memory buffer keeps
// every level regardless, so the console sees debug lines too.
void SetSinkLevel(Level level);

// Capacity of the in-memory buffer; older lines are dropped first.
inline constexpr std::size_t kRecentLineCapacity = 2000;

struct Entry {
    Level level = Level::Info;
    std::string message;
};

// Messages are kept verbatim here (line breaks included); the sink escapes line breaks.
// Lines written since the previous call, oldest first, as "[level] message". When more than the
// capacity was written in between, the first line says how many were dropped.
[[nodiscard]] std::vector<std::string> TakeRecentLines();
// The same, as entries (the dropped-lines notice is not included).
[[nodiscard]] std::vector<Entry> TakeRecentEntries();

// Records every entry written while it lives (in addition to the sinks and the buffer), for
// tests that check what was logged. Captures nest; each sees all lines of its lifetime.
class Capture {
  public:
    Capture();
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    [[nodiscard]] std::vector<Entry> Entries() const;
    // True when some entry at `level` contains `text`.
    [[nodiscard]] bool Contains(Level level, std::string_view text) const;
    [[nodiscard]] std::size_t Count(Level level) const;

  private:
    friend struct LogState;
    std::vector<Entry> entries_;  // guarded by the log's lock
};

}  // namespace engine::log
