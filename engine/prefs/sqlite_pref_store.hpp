#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/prefs/pref_store.hpp"

namespace engine {

// The store kept in SQLite: the file "prefs.sqlite3" in the data folder, one table
// prefs(key TEXT PRIMARY KEY, type INTEGER, value). Each set is its own committed transaction
// before it returns. The journal is a write-ahead log with synchronous=NORMAL: a committed set
// survives a crash or kill of the program (the log is in the system's file cache and replayed
// on the next open); a power loss may lose the last sets but never damages the file. Reads are
// answered from a copy of the table loaded at open. The folder is made mode 0700 and the files
// 0600, since the store holds the player's data and tokens. A transaction (BeginTransaction) holds
// its changes back until its end commits them together.
class SqlitePrefStore final : public PrefStore {
  public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    // Opens or creates the store in `dataDir`. A file that is not a readable store (damaged, not
    // a database, a folder in its place, a table of another shape) is logged, moved aside to
    // "prefs.sqlite3.corrupt-<n>" (with its "-wal" and "-shm" companions; never deleted) and a
    // new empty store is started. Returns null, after logging why (and putting it in `whyNot`
    // when given), when no store can be kept in the folder at all (not creatable, not writable,
    // read-only, busy, a file larger than kMaxFileBytes, or a "-wal" or "-shm" companion that is
    // no regular file; the files are then left alone).
    static std::unique_ptr<SqlitePrefStore> Open(const std::filesystem::path& dataDir,
                                                 std::string* whyNot = nullptr);
    // Every value is loaded into memory at open, so a larger file is refused unread.
    static constexpr std::uintmax_t kMaxFileBytes = 256u * 1024 * 1024;

    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    [[nodiscard]] std::optional<PrefValue> Get(std::string_view key) const override;
    bool Set(std::string_view key, PrefValue value) override;
    [[nodiscard]] bool HasKey(std::string_view key) const override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;
    [[nodiscard]] std::vector<std::string> Keys() const override;
    void BeginTransaction() override;
    bool EndTransaction() override;

    [[nodiscard]] const std::filesystem::path& File() const { return file_; }

    struct Connection;  // the SQLite handle and its prepared statements

  private:
    struct Token {
        explicit Token() = default;
    };

  public:
    // Made only by Open.
    SqlitePrefStore(Token, std::filesystem::path file, std::unique_ptr<Connection> connection,
                    std::map<std::string, PrefValue, std::less<>> values);

  private:
    std::filesystem::path file_;
    std::unique_ptr<Connection> connection_;
    std::map<std::string, PrefValue, std::less<>> values_;
    int transactionDepth_ = 0;    // open BeginTransaction calls
    bool inTransaction_ = false;  // the outermost one began in SQLite
};

// The SQLite store of `dataDir`, or, when none can be kept there, an in-memory store (the reason
// is logged as an error) so that the game still runs; its values then last for this run only.
[[nodiscard]] std::unique_ptr<PrefStore> OpenPrefStore(const std::filesystem::path& dataDir);

}  // namespace engine
