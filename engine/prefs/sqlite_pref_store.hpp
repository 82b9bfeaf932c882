#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/prefs/pref_store.hpp"

namespace engine {

// The store kept in SQLite: the file "prefs.sqlite3" in the data folder, one table
// prefs(key TEXT PRIMARY KEY, type INTEGER, value). Outside a group (PrefStore::BeginGroup) each
// set is its own committed transaction before it returns; inside one, the group's changes are
// one transaction, begun at its first change and committed at Commit or at the group's end. The
// journal is a write-ahead log with synchronous=NORMAL: a committed set survives a crash or kill
// of the program (the log is in the system's file cache and replayed on the next open); a power
// loss may lose the last sets but never damages the file. Reads are answered from a copy of the
// table loaded at open. The folder is made mode 0700 and the files 0600, since the store holds
// the player's data and tokens. A transaction (BeginTransaction) holds its changes back until its
// end commits them together.
//
// Opened with Writes::AtWriteBack (balance runs, `--simulate`) the store reads the file once and
// never writes it while it lives: sets, deletes, transactions and groups change only the copy in
// memory, until WriteBack writes every changed key in one transaction. A kill before WriteBack
// leaves the file as it was opened.
class SqlitePrefStore final : public PrefStore {
  public:
    static constexpr const char* kFileName = "prefs.sqlite3";

    enum class Writes {
        Through,      // every change reaches the file as described above
        AtWriteBack,  // changes stay in memory until WriteBack
    };

    // Opens or creates the store in `dataDir`. A file that is not a readable store (damaged, not
    // a database, a folder in its place, a table of another shape) is logged, moved aside to
    // "prefs.sqlite3.corrupt-<n>" (with its "-wal" and "-shm" companions; never deleted) and a
    // new empty store is started. Returns null, after logging why (and putting it in `whyNot`
    // when given), when no store can be kept in the folder at all (not creatable, not writable,
    // read-only, busy, a file larger than kMaxFileBytes, or a "-wal" or "-shm" companion that is
    // no regular file; the files are then left alone).
    static std::unique_ptr<SqlitePrefStore> Open(const std::filesystem::path& dataDir,
                                                 std::string* whyNot = nullptr,
                                                 Writes writes = Writes::Through);
    // Every value is loaded into memory at open, so a larger file is refused unread.
    static constexpr std::uintmax_t kMaxFileBytes = 256u * 1024 * 1024;

    // Commits what an open group or transaction still holds.
    ~SqlitePrefStore() override;
    SqlitePrefStore(const SqlitePrefStore&) = delete;
    SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

    [[nodiscard]] std::optional<PrefValue> Get(std::string_view key) const override;
    // With Writes::AtWriteBack: true, the value waits for WriteBack.
    bool Set(std::string_view key, PrefValue value) override;
    [[nodiscard]] bool HasKey(std::string_view key) const override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;
    [[nodiscard]] std::vector<std::string> Keys() const override;
    void BeginTransaction() override;
    bool EndTransaction() override;
    void BeginGroup() override;
    bool EndGroup() override;
    bool Commit() override;

    // With Writes::AtWriteBack: writes the keys set or deleted since the open (or the last
    // WriteBack) to the file in one transaction. False, after logging why, when storage refused
    // it (the changes stay held, so a later WriteBack may try again). Nothing to do otherwise.
    bool WriteBack() override;

    [[nodiscard]] const std::filesystem::path& File() const { return file_; }

    struct Connection;  // the SQLite handle and its prepared statements

  private:
    struct Token {
        explicit Token() = default;
    };

  public:
    // The copy of the table, by key. The game reads keys every frame, so they are hashed, and a
    // lookup by string_view makes no string.
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view key) const {
            return std::hash<std::string_view>{}(key);
        }
    };
    using Values = std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>>;

    // Made only by Open.
    SqlitePrefStore(Token, std::filesystem::path file, std::unique_ptr<Connection> connection,
                    Values values, Writes writes);

  private:
    // Begins the SQLite transaction a group or a transaction writes into, unless one is open.
    void BeginInSqlite();
    // Commits the open SQLite transaction, if any.
    bool CommitInSqlite();
    // Before a change: a group's first change begins its transaction.
    void BeforeChange();
    // A change held for WriteBack: true for a set, false for a delete.
    void Hold(std::string_view key, bool set);

    std::filesystem::path file_;
    std::unique_ptr<Connection> connection_;
    Values values_;
    Writes writes_ = Writes::Through;
    int transactionDepth_ = 0;    // open BeginTransaction calls
    int groupDepth_ = 0;          // open BeginGroup calls
    bool inTransaction_ = false;  // a transaction began in SQLite and is not committed yet
    bool commitAsked_ = false;    // Commit was called inside a transaction
    // With Writes::AtWriteBack: the keys changed since the open (true: set, false: deleted), and
    // whether every key was deleted before them.
    std::map<std::string, bool, std::less<>> held_;
    bool heldDeleteAll_ = false;
};

// The SQLite store of `dataDir`, or, when none can be kept there, an in-memory store (the reason
// is logged as an error) so that the game still runs; its values then last for this run only.
[[nodiscard]] std::unique_ptr<PrefStore> OpenPrefStore(
    const std::filesystem::path& dataDir,
    SqlitePrefStore::Writes writes = SqlitePrefStore::Writes::Through);

}  // namespace engine
