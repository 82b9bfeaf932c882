/*
 * Keeps preferences in a SQLite database together with a full copy in memory. Opening checks the
 * file, loads its rows into values_ and prepares the statements. From then on reads are answered
 * from memory, while changes go to both places, or only to memory until WriteBack in the
 * AtWriteBack mode. Transactions and groups share a single SQLite transaction, tracked by
 * inTransaction_, and two depth counters decide when it commits. A file that proves unreadable is
 * moved aside and opening is tried once more; when no store can be opened, OpenPrefStore falls
 * back to one in memory.
 */
#include "engine/prefs/sqlite_pref_store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"
#include "engine/prefs/memory_pref_store.hpp"

namespace engine {

namespace fs = std::filesystem;

namespace {

using Values = SqlitePrefStore::Values;

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct DatabaseDeleter {
    void operator()(sqlite3* db) const { sqlite3_close(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

// How long a statement waits for another connection's lock before it fails as busy.
constexpr int kBusyTimeoutMs = 2000;
constexpr int kMaxAsideNumber = 100000;

// Why an open failed. An unreadable file is moved aside and replaced by a new store; an unusable
// folder (permissions, locks, a full disk) is not the file's fault, so the file is left alone.
enum class Failure { None, Unreadable, Unusable };

Failure Classify(int rc) {
    // The low byte of an extended code is its primary code: SQLITE_CORRUPT_VTAB is 267, and 267 &
    // 0xff is 11, SQLITE_CORRUPT. Without the mask such variants would fall to the default and
    // leave a damaged file in place.
    switch (rc & 0xff) {
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_ERROR:  // our fixed statements fail so only on a table of another shape
            return Failure::Unreadable;
        default:
            return Failure::Unusable;
    }
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path out = file;
    // Appends to the name itself, where the / operator would start a new path component: "a.db"
    // and "-wal" give "a.db-wal".
    out += suffix;
    return out;
}

// Turns columns 1 (type) and 2 (value) of the current row into a value, or nullopt when the two do
// not fit together. The storage class is looked at before any value is read, because SQLite's
// column readers would otherwise convert silently, for example text to the number 0.
std::optional<PrefValue> DecodeRow(sqlite3_stmt* row) {
    if (sqlite3_column_type(row, 1) != SQLITE_INTEGER) {
        return std::nullopt;
    }
    const auto type = sqlite3_column_int64(row, 1);
    const int storage = sqlite3_column_type(row, 2);
    if (type == static_cast<int>(PrefType::Int) && storage == SQLITE_INTEGER) {
        const auto value = sqlite3_column_int64(row, 2);
        // The column holds 64-bit integers. A stored 3000000000 exceeds the 32-bit maximum of
        // 2147483647, so it is rejected rather than wrapped.
        if (value >= std::numeric_limits<std::int32_t>::min() &&
            value <= std::numeric_limits<std::int32_t>::max()) {
            return static_cast<std::int32_t>(value);
        }
    } else if (type == static_cast<int>(PrefType::Float)) {
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER) {
            return static_cast<float>(sqlite3_column_double(row, 2));
        }
        if (storage == SQLITE_NULL) {
            return std::numeric_limits<float>::quiet_NaN();  // SQLite keeps a NaN as NULL
        }
    } else if (type == static_cast<int>(PrefType::String) &&
               (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
        // SQLite returns a null pointer for a zero-length blob, which becomes an empty text. The
        // length comes from the byte count, so texts with embedded zero bytes survive whole.
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, 2));
        const auto size = static_cast<std::size_t>(sqlite3_column_bytes(row, 2));
        return std::string(bytes ? bytes : "", bytes ? size : 0);
    }
    return std::nullopt;
}

std::string RowKey(sqlite3_stmt* row) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, 0));
    const auto size = static_cast<std::size_t>(sqlite3_column_bytes(row, 0));
    return std::string(bytes ? bytes : "", bytes ? size : 0);
}

}  // namespace

struct SqlitePrefStore::Connection {
    // Declared before the statements so that it is destroyed after them: sqlite3_close refuses to
    // close a connection that still has unfinalized statements.
    Database db;
    Statement upsert;
    Statement remove;
    Statement removeAll;

    [[nodiscard]] std::string Message() const { return sqlite3_errmsg(db.get()); }

    // Runs a statement of one step and resets it; true when it completed.
    bool Run(sqlite3_stmt* statement) {
        // The code is kept before the reset, which ends the statement's use of the database and
        // readies it for its next run. Clearing the bindings then drops the pointers into the
        // caller's texts, which were bound without a copy.
        const int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        return rc == SQLITE_DONE;
    }
};

namespace {

// Result of one open: either a connection with the loaded values, or a failure kind with a reason
// for the log and no connection.
struct Attempt {
    std::unique_ptr<SqlitePrefStore::Connection> connection;
    Values values;
    Failure failure = Failure::None;
    std::string reason;
};

Attempt Failed(Failure failure, std::string reason) {
    Attempt attempt;
    attempt.failure = failure;
    attempt.reason = std::move(reason);
    return attempt;
}

// Prepares `sql`; on failure returns null and sets `rc`.
Statement Prepare(sqlite3* db, const char* sql, int& rc) {
    sqlite3_stmt* raw = nullptr;
    // The persistent flag tells SQLite that the statement will be kept for long, as the three in
    // Connection are.
    rc = sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return Statement(raw);
}

// Runs a statement and returns the text of its first row's first column ("" when none).
int QueryText(sqlite3* db, const char* sql, std::string& out) {
    int rc = SQLITE_OK;
    Statement statement = Prepare(db, sql, rc);
    if (rc != SQLITE_OK) {
        return rc;
    }
    rc = sqlite3_step(statement.get());
    // Cleared before the row is looked at, so a statement without rows, or with a NULL, leaves an
    // empty text and not the previous query's answer.
    out.clear();
    if (rc == SQLITE_ROW) {
        if (const auto* text = sqlite3_column_text(statement.get(), 0)) {
            out = reinterpret_cast<const char*>(text);
        }
        return SQLITE_OK;
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// One statement serves both new and existing keys. The conflict clause needs a unique constraint
// on key, so preparing it also tests the shape of the table.
constexpr const char* kUpsert =
    "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value";

// Binds a key and its value to the upsert statement (the texts must outlive its step).
void BindUpsert(sqlite3_stmt* statement, std::string_view key, const PrefValue& value) {
    sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    // Parameter 2 records the kind and 3 the value: the integer 5 is bound as 1 and 5, the float
    // 0.5 as 2 and 0.5. Widening a float to double is exact, so DecodeRow's cast back returns the
    // same number.
    sqlite3_bind_int(statement, 2, static_cast<int>(TypeOf(value)));
    if (const auto* i = std::get_if<std::int32_t>(&value)) {
        sqlite3_bind_int(statement, 3, *i);
    } else if (const auto* f = std::get_if<float>(&value)) {
        sqlite3_bind_double(statement, 3, static_cast<double>(*f));
    } else {
        const auto& text = std::get<std::string>(value);
        sqlite3_bind_text64(statement, 3, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
    }
}

std::string FirstLine(const std::string& text) {
    constexpr std::size_t kMaxLength = 200;
    // Without a line break find returns npos, the largest size, so min picks 200. With a break at
    // position 35 the first 35 characters are kept.
    return text.substr(0, std::min(text.find('\n'), kMaxLength));
}

// Makes one attempt to open, check and load the store. Each failure returns early, which closes
// the connection through its owner, and the failure kind tells Open whether the file may be moved
// aside.
Attempt TryOpen(const fs::path& file) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (fs::exists(status)) {
        // A folder under the store's name counts as unreadable, so it is moved aside like a
        // damaged file.
        if (!fs::is_regular_file(status)) {
            return Failed(Failure::Unreadable, "it is not a file");
        }
        if (const auto size = fs::file_size(file, ec);
            !ec && size > SqlitePrefStore::kMaxFileBytes) {
            // Every value is held in memory: a store this large is no store the game wrote.
            return Failed(Failure::Unusable,
                          "it holds " + std::to_string(size) + " bytes, more than the " +
                              std::to_string(SqlitePrefStore::kMaxFileBytes) + " a store may");
        }
        // A file left with another mode (an older build, a copy) is made private before use.
        if (auto r = paths::MakeFilePrivate(file); !r) {
            return Failed(Failure::Unusable, r.error);
        }
        // The journal's companions hold committed sets: one that is no regular file (a FIFO, a
        // link to a device) is refused with the store, which is then left as it is.
        for (const char* suffix : {"-wal", "-shm"}) {
            const auto companion =
                paths::CheckRegularFile(WithSuffix(file, suffix), SqlitePrefStore::kMaxFileBytes);
            if (companion.error) {
                return Failed(Failure::Unusable, *companion.error);
            }
        }
    } else {
        // Created here with mode 0600 so that it is never readable by others, not even briefly;
        // SQLite gives its "-wal" and "-shm" files the database file's mode.
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        // EEXIST means that the name was taken after all, for instance by another process since
        // the check above. That is no error here, as SQLite then opens what is there.
        if (fd < 0 && errno != EEXIST) {
            return Failed(Failure::Unusable,
                          std::string("cannot create it: ") + std::strerror(errno));
        }
        if (fd >= 0) {
            ::close(fd);
        }
    }

    sqlite3* raw = nullptr;
    int rc =
        sqlite3_open_v2(file.c_str(), &raw,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    auto connection = std::make_unique<SqlitePrefStore::Connection>();
    // SQLite usually hands back a handle even when opening fails, and it must be closed too, so it
    // gets its owner before the result is checked.
    connection->db.reset(raw);
    if (rc != SQLITE_OK) {
        return Failed(Classify(rc), raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc));
    }
    sqlite3* db = connection->db.get();
    // A file that stays locked past this wait fails as busy, which Classify calls unusable, so a
    // store in use elsewhere is not moved away.
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // SQLite falls back to reading only when the file or its folder refuses writes; a store
    // that cannot keep what is set is no store.
    if (sqlite3_db_readonly(db, "main") == 1) {
        return Failed(Failure::Unusable, "it can be read but not written");
    }

    // Everything that can show the file to be unreadable runs before the first write (the
    // journal mode is written into the file), so a file moved aside is kept exactly as found.
    std::string answer;
    if ((rc = QueryText(db, "PRAGMA quick_check", answer)) != SQLITE_OK) {
        return Failed(Classify(rc), connection->Message());
    }
    // A sound database answers with the single row "ok". Otherwise the rows describe the damage,
    // and the first is enough for the log.
    if (answer != "ok") {
        return Failed(Failure::Unreadable, "damaged: " + FirstLine(answer));
    }
    if ((rc = QueryText(db, "SELECT count(*) FROM sqlite_master WHERE name = 'prefs'", answer)) !=
        SQLITE_OK) {
        return Failed(Classify(rc), connection->Message());
    }
    // With a table present, preparing the upsert proves that its columns and key constraint fit;
    // the statement is dropped at once because just the code matters. Without a table the test
    // must be skipped, or a new empty file would fail with "no such table" and be taken for an
    // unreadable one.
    if (answer != "0") {
        Prepare(db, kUpsert, rc);
        if (rc != SQLITE_OK) {
            return Failed(Classify(rc), connection->Message());
        }
    }
    if ((rc = QueryText(db, "PRAGMA journal_mode=WAL", answer)) != SQLITE_OK) {
        return Failed(Classify(rc), connection->Message());
    }
    if (answer != "wal") {
        return Failed(Failure::Unusable, "write-ahead journal refused (mode " + answer + ")");
    }
    // In this mode the write-ahead journal is synced at checkpoints and not at each commit.
    // Committed changes survive a kill of the process, though a power cut may lose the latest
    // ones.
    if ((rc = sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr)) !=
        SQLITE_OK) {
        return Failed(Classify(rc), connection->Message());
    }
    // The value column has no declared type, so SQLite applies no conversion and a text such as
    // "12" stays a text.
    if ((rc = sqlite3_exec(db,
                           "CREATE TABLE IF NOT EXISTS prefs ("
                           "key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value)",
                           nullptr, nullptr, nullptr)) != SQLITE_OK) {
        return Failed(Classify(rc), connection->Message());
    }
    connection->upsert = Prepare(db, kUpsert, rc);
    // Prepare overwrites rc, so each later statement is prepared only while the earlier ones
    // succeeded. The check after them then sees the first error.
    if (rc == SQLITE_OK) {
        connection->remove = Prepare(db, "DELETE FROM prefs WHERE key = ?1", rc);
    }
    if (rc == SQLITE_OK) {
        connection->removeAll = Prepare(db, "DELETE FROM prefs", rc);
    }
    if (rc != SQLITE_OK) {
        return Failed(Classify(rc), connection->Message());
    }

    Attempt attempt;
    Statement select = Prepare(db, "SELECT key, type, value FROM prefs", rc);
    if (rc != SQLITE_OK) {
        return Failed(Classify(rc), connection->Message());
    }
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        std::string key = RowKey(select.get());
        if (auto value = DecodeRow(select.get())) {
            attempt.values.insert_or_assign(std::move(key), std::move(*value));
        } else {
            log::Warn("prefs: the stored value of \"" + key +
                      "\" is not an integer, float or text; it reads as absent");
        }
    }
    // The loop also ends on an error. Values loaded up to then are thrown away, so the game does
    // not run on part of its store.
    if (rc != SQLITE_DONE) {
        return Failed(Classify(rc), connection->Message());
    }
    select.reset();

    for (const char* suffix : {"-wal", "-shm"}) {
        const fs::path companion = WithSuffix(file, suffix);
        if (fs::exists(companion, ec)) {
            (void)paths::MakeFilePrivate(companion);
        }
    }
    attempt.connection = std::move(connection);
    return attempt;
}

// Moves the file and its journal companions to the first free "<file>.corrupt-<n>".
std::optional<fs::path> MoveAside(const fs::path& file, std::string& error) {
    std::error_code ec;
    for (int n = 1; n <= kMaxAsideNumber; ++n) {
        const fs::path aside = WithSuffix(file, ".corrupt-" + std::to_string(n));
        // All three names must be free, since SQLite pairs a database with the journal named after
        // it. If "x.corrupt-1-wal" alone is left over, the file goes to "x.corrupt-2".
        if (fs::exists(aside, ec) || fs::exists(WithSuffix(aside, "-wal"), ec) ||
            fs::exists(WithSuffix(aside, "-shm"), ec)) {
            continue;
        }
        fs::rename(file, aside, ec);
        if (ec) {
            error = ec.message();
            return std::nullopt;
        }
        // The journal may hold commits that are not yet in the main file, so it follows under the
        // matching name. Left behind, it would lie beside the new store. If a move fails, the
        // caller refuses to open and starts no new database there.
        for (const char* suffix : {"-wal", "-shm"}) {
            const fs::path companion = WithSuffix(file, suffix);
            if (fs::exists(companion, ec)) {
                fs::rename(companion, WithSuffix(aside, suffix), ec);
                if (ec) {
                    error = ec.message();
                    return std::nullopt;
                }
            }
        }
        return aside;
    }
    error = "no free name to keep it under";
    return std::nullopt;
}

}  // namespace

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::Open(const fs::path& dataDir, std::string* whyNot,
                                                       Writes writes) {
    // Every refusal passes through here: it is logged, copied to the caller when asked for, and
    // turned into a null store.
    const auto refuse = [whyNot](std::string why) {
        log::Error("prefs: " + why);
        if (whyNot != nullptr) {
            *whyNot = std::move(why);
        }
        return nullptr;
    };
    if (auto r = paths::EnsurePrivateDir(dataDir); !r) {
        return refuse("cannot keep a store in " + dataDir.string() + ": " + r.error);
    }
    const fs::path file = dataDir / kFileName;
    Attempt attempt = TryOpen(file);
    if (attempt.failure == Failure::Unreadable) {
        attempt.connection.reset();  // the file must be closed before it moves
        std::string error;
        const auto aside = MoveAside(file, error);
        if (!aside) {
            return refuse("the store " + file.string() + " cannot be read (" + attempt.reason +
                          ") and cannot be moved aside: " + error);
        }
        log::Error("prefs: the store " + file.string() + " cannot be read (" + attempt.reason +
                   "); it is kept as " + aside->string() + " and a new empty store is started");
        // Tried a second time at most. Whatever goes wrong now, an unreadable file included, ends
        // in the refusal below.
        attempt = TryOpen(file);
    }
    if (attempt.failure != Failure::None) {
        return refuse("cannot open the store " + file.string() + ": " + attempt.reason);
    }
    return std::make_unique<SqlitePrefStore>(Token{}, file, std::move(attempt.connection),
                                             std::move(attempt.values), writes);
}

SqlitePrefStore::SqlitePrefStore(Token, fs::path file, std::unique_ptr<Connection> connection,
                                 Values values, Writes writes)
    : file_(std::move(file)),
      connection_(std::move(connection)),
      values_(std::move(values)),
      writes_(writes) {}

// Commits before the connection closes, as closing would roll an open transaction back. Changes
// held for WriteBack are not written here, so it has to be called first if they are to be kept.
SqlitePrefStore::~SqlitePrefStore() {
    // An unended group (a frame cut short by an exception) still keeps what it was given.
    (void)CommitInSqlite();
}

// Does nothing when a transaction is open, which lets a transaction inside a group join the
// group's. IMMEDIATE takes the write lock now, so a lock held elsewhere shows here and not at a
// later change.
void SqlitePrefStore::BeginInSqlite() {
    if (inTransaction_) {
        return;
    }
    // Without a transaction each change still commits on its own, as outside one.
    inTransaction_ = sqlite3_exec(connection_->db.get(), "BEGIN IMMEDIATE", nullptr, nullptr,
                                  nullptr) == SQLITE_OK;
    if (!inTransaction_) {
        log::Error("prefs: cannot begin a transaction: " + connection_->Message());
    }
}

bool SqlitePrefStore::CommitInSqlite() {
    if (!inTransaction_) {
        return true;
    }
    // Cleared before the outcome is known, so that after a failed commit the next change can begin
    // a new transaction.
    inTransaction_ = false;
    sqlite3* db = connection_->db.get();
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        return true;
    }
    log::Error("prefs: cannot commit a transaction: " + connection_->Message());
    // Some errors make SQLite roll back by itself, while others, such as busy, leave the
    // transaction open. It must then be ended here, or the next BEGIN would fail. The values in
    // memory are not rolled back.
    if (sqlite3_get_autocommit(db) == 0) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return false;
}

// Opens the group's transaction at its first change, so a group without changes costs no write.
// After a Commit in mid-group the next change opens another.
void SqlitePrefStore::BeforeChange() {
    if (groupDepth_ > 0) {
        BeginInSqlite();
    }
}

// Notes only the last kind of change to a key, true for a set and false for a delete; WriteBack
// takes the value from values_. Setting a key twice and then deleting it leaves one entry, false.
void SqlitePrefStore::Hold(std::string_view key, bool set) {
    const auto it = held_.find(key);
    if (it == held_.end()) {
        held_.emplace(std::string(key), set);
    } else {
        it->second = set;
    }
}

std::optional<PrefValue> SqlitePrefStore::Get(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool SqlitePrefStore::Set(std::string_view key, PrefValue value) {
    if (writes_ == Writes::AtWriteBack) {
        Hold(key, true);
        values_.insert_or_assign(std::string(key), std::move(value));
        return true;
    }
    BeforeChange();
    sqlite3_stmt* statement = connection_->upsert.get();
    BindUpsert(statement, key, value);
    // Must run before value is moved below, because a bound text points into it. Inside an open
    // transaction, true means that SQLite accepted the change, which reaches storage with the
    // commit.
    const bool stored = connection_->Run(statement);
    // The value is kept for this run either way, so the game sees what it set. Values are never
    // logged: some are tokens.
    if (!stored) {
        log::Error("prefs: cannot store \"" + std::string(key) + "\": " + connection_->Message());
    }
    const auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    return stored;
}

bool SqlitePrefStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

bool SqlitePrefStore::DeleteKey(std::string_view key) {
    if (writes_ == Writes::AtWriteBack) {
        if (const auto it = values_.find(key); it != values_.end()) {
            values_.erase(it);
        }
        Hold(key, false);  // the file may hold a row that did not read as a value
        return true;
    }
    BeforeChange();
    sqlite3_stmt* statement = connection_->remove.get();
    sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    const bool removed = connection_->Run(statement);
    if (!removed) {
        log::Error("prefs: cannot delete \"" + std::string(key) + "\": " + connection_->Message());
    }
    // Forgotten in memory even if storage refused, so the game sees its delete for the rest of the
    // run.
    const auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
    }
    return removed;
}

void SqlitePrefStore::BeginTransaction() {
    // The depth is counted before the test, so the call that finds 0 begins the transaction and
    // nested ones only add to the count.
    if (writes_ == Writes::AtWriteBack || transactionDepth_++ > 0) {
        return;
    }
    BeginInSqlite();
}

bool SqlitePrefStore::EndTransaction() {
    if (writes_ == Writes::AtWriteBack) {
        return true;
    }
    if (transactionDepth_ == 0) {
        log::Error("prefs: a transaction ended that was not begun");
        return false;
    }
    if (--transactionDepth_ > 0) {
        return true;
    }
    // Inside a group the transaction normally stays open. If Commit was called while it ran, that
    // request is met now, and exchange clears it so that it counts once.
    if (groupDepth_ > 0 && !std::exchange(commitAsked_, false)) {
        return true;  // the group commits it with its other changes
    }
    return CommitInSqlite();
}

void SqlitePrefStore::BeginGroup() {
    ++groupDepth_;
}

bool SqlitePrefStore::EndGroup() {
    if (groupDepth_ == 0) {
        log::Error("prefs: a group ended that was not begun");
        return false;
    }
    if (--groupDepth_ > 0) {
        return true;
    }
    // If a transaction is still open here, Commit only leaves a request, and the end of that
    // transaction commits.
    return Commit();
}

bool SqlitePrefStore::Commit() {
    // Committing now would store half of a transaction, so the request waits for its outermost
    // end.
    if (transactionDepth_ > 0) {
        commitAsked_ = true;
        return true;
    }
    return CommitInSqlite();
}

bool SqlitePrefStore::WriteBack() {
    if (writes_ != Writes::AtWriteBack || (held_.empty() && !heldDeleteAll_)) {
        return true;
    }
    sqlite3* db = connection_->db.get();
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        log::Error("prefs: cannot write the run's changes back: " + connection_->Message());
        return false;
    }
    // The delete goes first because held_ contains only changes made after it. DeleteAll, a set of
    // "a" and a delete of "b" become: empty the table, upsert "a", delete "b". The first failure
    // stops the loop.
    bool written = !heldDeleteAll_ || connection_->Run(connection_->removeAll.get());
    for (auto it = held_.begin(); written && it != held_.end(); ++it) {
        const std::string& key = it->first;
        const auto value = values_.find(key);
        // A key without a value in memory is deleted, which also keeps the upsert below from
        // reading past the map's end.
        if (!it->second || value == values_.end()) {
            sqlite3_stmt* statement = connection_->remove.get();
            sqlite3_bind_text64(statement, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
            written = connection_->Run(statement);
            continue;
        }
        sqlite3_stmt* statement = connection_->upsert.get();
        BindUpsert(statement, key, value->second);
        written = connection_->Run(statement);
    }
    if (written && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK) {
        // The notes are dropped only once the commit has succeeded. After a failure they stay, so
        // a later call can write the same changes again.
        held_.clear();
        heldDeleteAll_ = false;
        return true;
    }
    log::Error("prefs: cannot write the run's changes back: " + connection_->Message());
    if (sqlite3_get_autocommit(db) == 0) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return false;
}

bool SqlitePrefStore::DeleteAll() {
    if (writes_ == Writes::AtWriteBack) {
        values_.clear();
        // Earlier held changes are overtaken by the delete, and keeping them would replay them
        // after it.
        held_.clear();
        heldDeleteAll_ = true;
        return true;
    }
    BeforeChange();
    const bool removed = connection_->Run(connection_->removeAll.get());
    if (!removed) {
        log::Error("prefs: cannot delete all keys: " + connection_->Message());
    }
    values_.clear();
    return removed;
}

std::vector<std::string> SqlitePrefStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    for (const auto& [key, value] : values_) {
        keys.push_back(key);
    }
    // Sorting gives the promised byte order whatever order values_ iterates in.
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Never returns null: callers get a working store either way, and the reason for a fallback goes
// to the log alone.
std::unique_ptr<PrefStore> OpenPrefStore(const fs::path& dataDir, SqlitePrefStore::Writes writes) {
    if (auto store = SqlitePrefStore::Open(dataDir, nullptr, writes)) {
        return store;
    }
    log::Error("prefs: running with a store in memory; nothing set in this run will be kept");
    return std::make_unique<MemoryPrefStore>();
}

}  // namespace engine
