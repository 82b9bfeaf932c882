/*
 * Pins down how preference stores keep typed values and how much of them is on disk at each
 * moment. One contract suite runs against the memory store and both write modes of the SQLite
 * store. The SQLite tests then reopen the folder, read the file beside the open store, or kill a
 * forked child to see what had been committed. Others plant damaged, locked, oversized or odd
 * files and check whether Open moves them aside, refuses them or skips rows. The last tests cover
 * the fallback to memory and the replaceable current store.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "engine/log/log.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "tests/support/store_file.hpp"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Reserves a unique path and deletes it at the end, but doesn't create the folder; a store or the
// test does that. Declare it before the store that lives in it, so that the store is closed before
// the folder goes.
class TempDir {
  public:
    TempDir() {
        // Keeps several TempDirs of one process apart, such as those made in a loop.
        static int counter = 0;
        path_ = fs::temp_directory_path() / ("wumble-prefs-test-" + std::to_string(::getpid()) +
                                             "-" + std::to_string(counter++));
        fs::remove_all(path_);
    }
    ~TempDir() { fs::remove_all(path_); }
    [[nodiscard]] const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// Reads the whole file as raw bytes, so that files moved aside can be compared exactly.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// Equality of kind and bits. Plain == would fail for NaN, which differs from itself, and would
// accept 0.0 for -0.0. The index is compared first, so an int never equals a float of the same
// number.
bool SameValue(const PrefValue& a, const PrefValue& b) {
    if (a.index() != b.index()) {
        return false;
    }
    if (const auto* f = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

// Values whose exact kind and bits must come back, including the ones a database bends easily.
const std::vector<std::pair<std::string, PrefValue>>& Samples() {
    // SQLite turns a NaN bound as a double into NULL, and reading "a\0b" as a C string would stop
    // after one byte, hence its explicit length of 3. The list is built once, so the returned
    // reference stays valid.
    static const std::vector<std::pair<std::string, PrefValue>> samples = {
        {"int zero", std::int32_t{0}},
        {"int min", std::numeric_limits<std::int32_t>::min()},
        {"int max", std::numeric_limits<std::int32_t>::max()},
        {"float tenth", 0.1f},
        {"float negative zero", -0.0f},
        {"float smallest", std::numeric_limits<float>::denorm_min()},
        {"float infinity", std::numeric_limits<float>::infinity()},
        {"float nan", std::numeric_limits<float>::quiet_NaN()},
        {"text empty", std::string()},
        {"text chinese", std::string("上海CURRENT_CITY_DATA")},
        {"text json", std::string(R"({"a":1,"b":[1,2],"c":"x'y"})")},
        {"text with nul", std::string("a\0b", 3)},
        {"text long", std::string(100000, 'z')},
        {"", std::string("empty key")},
    };
    return samples;
}

using StoreFactory = std::function<std::unique_ptr<PrefStore>(const fs::path&)>;

// One store under test. The name ends up in the test's name, so it may hold only letters, digits
// and underscores.
struct StoreKind {
    const char* name;
    StoreFactory open;
};

// Every TEST_P below runs once per StoreKind, each time with a fresh folder. dir_ belongs to the
// fixture and so outlives a store held in the test body.
class PrefStoreContract : public ::testing::TestWithParam<StoreKind> {
  protected:
    std::unique_ptr<PrefStore> Open() { return GetParam().open(dir_.path()); }
    TempDir dir_;
};

TEST_P(PrefStoreContract, ValuesComeBackWithTheirKindAndBits) {
    auto store = Open();
    ASSERT_TRUE(store);
    // All values are set before any is read, so a write that disturbs another key shows up.
    for (const auto& [key, value] : Samples()) {
        EXPECT_TRUE(store->Set(key, value)) << key;
    }
    for (const auto& [key, value] : Samples()) {
        const auto got = store->Get(key);
        ASSERT_TRUE(got.has_value()) << key;
        EXPECT_TRUE(SameValue(*got, value)) << key;
    }
}

// Getters don't convert: "s" holds the text "7", and GetInt("s", -1) still answers -1. An int
// isn't read as a float either.
TEST_P(PrefStoreContract, GettersOfTheWrongKindOrAbsentKeysAnswerTheDefault) {
    auto store = Open();
    store->SetInt("i", 7);
    store->SetFloat("f", 2.5f);
    store->SetString("s", "7");
    EXPECT_EQ(store->GetInt("i", -1), 7);
    EXPECT_EQ(store->GetFloat("f", -1.0f), 2.5f);
    EXPECT_EQ(store->GetString("s", "d"), "7");

    EXPECT_EQ(store->GetInt("f", -1), -1);
    EXPECT_EQ(store->GetInt("s", -1), -1);
    EXPECT_EQ(store->GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store->GetFloat("s", -1.0f), -1.0f);
    EXPECT_EQ(store->GetString("i", "d"), "d");
    EXPECT_EQ(store->GetString("f", "d"), "d");
    EXPECT_EQ(store->GetInt("absent", 5), 5);
    EXPECT_FALSE(store->HasKey("absent"));  // a getter does not create the key
}

// The kind belongs to the value, not to the key. Setting "k" as int, string and float in turn
// leaves one key with the last value, and the old kind's getter falls back to its default.
TEST_P(PrefStoreContract, SettingAnotherKindReplacesTheValue) {
    auto store = Open();
    store->SetInt("k", 1);
    store->SetString("k", "one");
    EXPECT_EQ(store->GetInt("k", -1), -1);
    EXPECT_EQ(store->GetString("k"), "one");
    store->SetFloat("k", 1.5f);
    EXPECT_EQ(store->GetFloat("k"), 1.5f);
    EXPECT_EQ(store->Keys(), std::vector<std::string>{"k"});
}

TEST_P(PrefStoreContract, DeleteKeyAndDeleteAll) {
    auto store = Open();
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    store->SetInt("c", 3);
    EXPECT_TRUE(store->DeleteKey("b"));
    // Deleting an absent key succeeds, since the wanted state already holds.
    EXPECT_TRUE(store->DeleteKey("never there"));
    EXPECT_THAT(store->Keys(), ElementsAre("a", "c"));
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_TRUE(store->Keys().empty());
    EXPECT_FALSE(store->HasKey("a"));
}

TEST_P(PrefStoreContract, KeysComeInByteOrderWhateverTheOrderTheyWereSet) {
    auto store = Open();
    // The last expected key starts with byte 0xc3. It sorts after "b" only if bytes compare as
    // unsigned; as a signed char it would be negative and come first.
    for (const char* key :
         {"b", "ShanghaiCoins", "a", "\xc3\xa9t\xc3\xa9", "ab", "Shanghai", "B", "aa"}) {
        store->SetInt(key, 1);
    }
    // Upper case before lower, a prefix before what extends it, bytes past ASCII last.
    EXPECT_THAT(store->Keys(), ElementsAre("B", "Shanghai", "ShanghaiCoins", "a", "aa", "ab", "b",
                                           "\xc3\xa9t\xc3\xa9"));
}

// The memory store ignores the folder. The third kind runs the contract with writes held back, so
// reads there must see values that aren't in the file yet.
INSTANTIATE_TEST_SUITE_P(
    Stores, PrefStoreContract,
    ::testing::Values(StoreKind{"memory",
                                [](const fs::path&) -> std::unique_ptr<PrefStore> {
                                    return std::make_unique<MemoryPrefStore>();
                                }},
                      StoreKind{"sqlite",
                                [](const fs::path& dir) -> std::unique_ptr<PrefStore> {
                                    return SqlitePrefStore::Open(dir);
                                }},
                      StoreKind{"sqliteWrittenBack",
                                [](const fs::path& dir) -> std::unique_ptr<PrefStore> {
                                    return SqlitePrefStore::Open(
                                        dir, nullptr, SqlitePrefStore::Writes::AtWriteBack);
                                }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(SqlitePrefStoreTest, EverySetDeleteAndDeleteAllIsThereAfterReopening) {
    // The inner scope closes the first store, so the second one can only know what reached the
    // disk.
    TempDir dir;
    {
        auto store = SqlitePrefStore::Open(dir.path());
        ASSERT_TRUE(store);
        for (const auto& [key, value] : Samples()) {
            store->Set(key, value);
        }
        store->SetInt("deleted", 1);
        store->DeleteKey("deleted");
        // Overwrites a sample already stored. The loop below skips this key, as its value no
        // longer matches the table.
        store->SetString("text chinese", "replaced 替换");
    }
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store);
    EXPECT_FALSE(store->HasKey("deleted"));
    EXPECT_EQ(store->GetString("text chinese"), "replaced 替换");
    for (const auto& [key, value] : Samples()) {
        if (key == "text chinese") {
            continue;
        }
        const auto got = store->Get(key);
        ASSERT_TRUE(got.has_value()) << key;
        EXPECT_TRUE(SameValue(*got, value)) << key;
    }
    store->DeleteAll();
    // Closed before the next Open, to show that DeleteAll reached the file too.
    store.reset();
    EXPECT_TRUE(SqlitePrefStore::Open(dir.path())->Keys().empty());
}

// Runs `work` on a store of `dir` in a child process that is then killed with the store open;
// `work` answers false when a step failed.
void KilledAfter(const TempDir& dir, const std::function<bool(PrefStore&)>& work,
                 SqlitePrefStore::Writes writes = SqlitePrefStore::Writes::Through) {
    // The child opens its own store because a SQLite connection must not be carried across a fork.
    // Callers therefore keep no store of the folder open at this point.
    const pid_t child = ::fork();
    // A fatal assertion returns from this helper only; a caller that has to stop as well wraps the
    // call in ASSERT_NO_FATAL_FAILURE.
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto store = SqlitePrefStore::Open(dir.path(), nullptr, writes);
        // A failed step leaves through _exit, which skips the exit handlers and static destructors
        // the child inherited from the test process.
        if (!store || !work(*store)) {
            ::_exit(1);
        }
        ::raise(SIGKILL);
        ::_exit(2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Dying by a signal is the good outcome. Exit code 1 means that a step failed in the child, 2
    // that it ran on past the kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
}

TEST(SqlitePrefStoreTest, ASetThatReturnedSurvivesAKill) {
    TempDir dir;
    // The child never closes the store: the process dies with the connection open.
    ASSERT_NO_FATAL_FAILURE(KilledAfter(dir, [](PrefStore& store) {
        // "coins" is set twice, so the reopened store must show 601 and not 600. "gone" checks
        // that a delete lasts as well as a set.
        return store.SetInt("coins", 600) && store.SetString("CURRENT_CITY", "Shanghai") &&
               store.SetFloat("cash", 12.5f) && store.SetInt("coins", 601) &&
               store.SetInt("gone", 1) && store.DeleteKey("gone");
    }));
    // The sets are in the write-ahead log, not yet in the main file: reopening must replay it.
    EXPECT_TRUE(fs::exists(dir.path() / "prefs.sqlite3-wal"));

    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("coins"), 601);
    EXPECT_EQ(store->GetString("CURRENT_CITY"), "Shanghai");
    EXPECT_EQ(store->GetFloat("cash"), 12.5f);
    EXPECT_FALSE(store->HasKey("gone"));
}

TEST(SqlitePrefStoreTest, ATransactionKilledBeforeItsEndLeavesNoneOfItsChanges) {
    TempDir dir;
    KilledAfter(dir, [](PrefStore& store) {
        // Outside a transaction these two commit on their own; they are the state that must come
        // back.
        bool ok = store.SetInt("coins", 600) && store.SetString("piece", "level 3");
        store.BeginTransaction();  // still open when the child is killed
        ok = ok && store.SetInt("coins", 700) && store.DeleteKey("piece");
        {
            PrefTransaction inner(store);  // a nested end commits nothing
            ok = ok && store.SetString("city", "sold");
        }
        // Inside the open transaction the store reads its own changes: 700 and no "piece". The
        // child answers false otherwise, which fails the helper's check.
        return ok && store.GetInt("coins") == 700 && !store.HasKey("piece");
    });
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store);
    // Everything since BeginTransaction is gone, including "city" from the nested scope, while the
    // two earlier sets remain.
    EXPECT_EQ(store->GetInt("coins"), 600);
    EXPECT_EQ(store->GetString("piece"), "level 3");
    EXPECT_FALSE(store->HasKey("city"));
}

TEST(SqlitePrefStoreTest, AnEndedTransactionSurvivesAKillAndLaterChangesCommitAlone) {
    TempDir dir;
    KilledAfter(dir, [](PrefStore& store) {
        bool ok = store.SetString("piece", "level 3");
        {
            // The end of this scope is the outermost end, so the new coins and the deleted piece
            // are committed together.
            PrefTransaction sale(store);
            ok = ok && store.SetInt("coins", 700) && store.DeleteKey("piece");
        }
        // With the transaction over, a set commits by itself again and survives the kill without
        // any further call.
        return ok && store.SetString("after", "alone");
    });
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("coins"), 700);
    EXPECT_FALSE(store->HasKey("piece"));
    EXPECT_EQ(store->GetString("after"), "alone");
}

// What the file of `dir` holds under `key` right now, as the next start would read it.
std::optional<std::string> InFile(const TempDir& dir, const std::string& key) {
    // Answers the value as text, so an int 1 comes back as "1", or nullopt when the file has no
    // such key.
    return wumble::test::StoreFileValue(dir.path(), key);
}

// Follows "coins" in the open store and in the file. Groups and transactions nest, and a change
// reaches the file only at a commit with no transaction open, so the steps depend on the depth
// left by those before them.
TEST(SqlitePrefStoreTest, AGroupHoldsItsChangesBackUntilItCommits) {
    TempDir dir;
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store);
    store->BeginGroup();
    EXPECT_TRUE(store->SetInt("coins", 1));
    EXPECT_TRUE(store->SetString("city", "Shanghai"));
    EXPECT_EQ(InFile(dir, "coins"), std::nullopt) << "held back by the group";
    EXPECT_EQ(store->GetInt("coins"), 1) << "the game reads what it set";
    // Writes out what was held back but leaves the group open; the steps below still run inside
    // it.
    EXPECT_TRUE(store->Commit());
    EXPECT_EQ(InFile(dir, "coins"), "1");
    EXPECT_EQ(InFile(dir, "city"), "Shanghai");

    {
        PrefTransaction sale(*store);
        store->SetInt("coins", 2);
    }
    EXPECT_EQ(InFile(dir, "coins"), "1") << "a transaction rides in its group's commit";
    store->BeginTransaction();
    store->SetInt("coins", 3);
    // Answers true although nothing is written yet: the commit is remembered until the transaction
    // ends.
    EXPECT_TRUE(store->Commit());
    EXPECT_EQ(InFile(dir, "coins"), "1") << "a commit waits for the transaction's end";
    // The remembered commit now takes place, so the file goes from 1 to 3 with the group still
    // open. The earlier transaction had no commit waiting, and its end left the file alone.
    EXPECT_TRUE(store->EndTransaction());
    EXPECT_EQ(InFile(dir, "coins"), "3");

    // A second level. Its end answers true and leaves 3 in the file; the next EndGroup closes the
    // outer level and writes both coins 4 and the deletion of "city".
    store->BeginGroup();  // nested: only the outermost end commits
    store->SetInt("coins", 4);
    EXPECT_TRUE(store->EndGroup());
    EXPECT_EQ(InFile(dir, "coins"), "3");
    store->DeleteKey("city");
    EXPECT_TRUE(store->EndGroup());
    EXPECT_EQ(InFile(dir, "coins"), "4");
    EXPECT_EQ(InFile(dir, "city"), std::nullopt);

    store->SetInt("coins", 5);
    EXPECT_EQ(InFile(dir, "coins"), "5") << "outside a group every set is written through";
    log::Capture capture;
    // Both groups are already closed, so this end has no match: it is refused and logged.
    EXPECT_FALSE(store->EndGroup());
    EXPECT_TRUE(capture.Contains(log::Level::Error, "not begun"));
}

TEST(SqlitePrefStoreTest, AKillInAGroupLosesOnlyWhatWasNotCommitted) {
    TempDir dir;
    KilledAfter(dir, [](PrefStore& store) {
        store.BeginGroup();
        bool ok = store.SetInt("coins", 600) && store.SetString("piece", "level 3");
        // Makes 600 and "level 3" durable. The changes after it belong to the next commit, which
        // doesn't come, so the reopened store shows neither 700 nor the deletion.
        ok = ok && store.Commit();  // what the frame showed
        ok = ok && store.SetInt("coins", 700) && store.DeleteKey("piece");
        return ok;  // killed before anything saw the second part
    });
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("coins"), 600);
    EXPECT_EQ(store->GetString("piece"), "level 3");
}

// In this mode groups, transactions and Commit succeed without touching the file; WriteBack alone
// carries the changes over.
TEST(SqlitePrefStoreTest, AWrittenBackStoreWritesNothingUntilWriteBack) {
    TempDir dir;
    {
        // Fills the file through an ordinary store, closed at the end of the scope, so there is
        // older content to compare with.
        auto before = SqlitePrefStore::Open(dir.path());
        ASSERT_TRUE(before);
        before->SetInt("coins", 1);
        before->SetString("gone", "x");
    }
    auto store = SqlitePrefStore::Open(dir.path(), nullptr, SqlitePrefStore::Writes::AtWriteBack);
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("coins"), 1) << "reads what the file held";
    {
        // Destroyed in reverse order: the transaction ends first, then the group around it.
        // Neither end may write here.
        const PrefGroup frame(*store);
        const PrefTransaction sale(*store);
        EXPECT_TRUE(store->SetInt("coins", 2));
        EXPECT_TRUE(store->DeleteKey("gone"));
        EXPECT_TRUE(store->SetString("new", "y"));
        EXPECT_TRUE(store->Commit());
    }
    // The file still shows all three keys as they were before the store was opened.
    EXPECT_EQ(InFile(dir, "coins"), "1");
    EXPECT_EQ(InFile(dir, "gone"), "x");
    EXPECT_EQ(InFile(dir, "new"), std::nullopt);

    // Carries over each kind of change: an overwritten value, a deletion and a new key.
    EXPECT_TRUE(store->WriteBack());
    EXPECT_EQ(InFile(dir, "coins"), "2");
    EXPECT_EQ(InFile(dir, "gone"), std::nullopt);
    EXPECT_EQ(InFile(dir, "new"), "y");

    // Deletes and sets made after a WriteBack wait for the next one. DeleteAll must then clear
    // "coins" and "new" from the file, leaving just "after".
    EXPECT_TRUE(store->DeleteAll());
    EXPECT_TRUE(store->SetInt("after", 3));
    EXPECT_EQ(InFile(dir, "coins"), "2");
    EXPECT_TRUE(store->WriteBack());
    store.reset();
    EXPECT_THAT(SqlitePrefStore::Open(dir.path())->Keys(), ElementsAre("after"));
}

TEST(SqlitePrefStoreTest, AKilledSimulationLeavesTheFileAsItWasOpened) {
    TempDir dir;
    // The temporary store closes at the end of this statement, before the child is forked.
    SqlitePrefStore::Open(dir.path())->SetInt("coins", 1);
    KilledAfter(
        dir,
        [](PrefStore& store) {
            // Commit answers true, yet nothing is written back, so neither the new value, the
            // deletion nor "other" may appear in the file.
            return store.SetInt("coins", 2) && store.DeleteKey("coins") && store.Commit() &&
                   store.SetInt("other", 3);
        },
        SqlitePrefStore::Writes::AtWriteBack);
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store);
    EXPECT_THAT(store->Keys(), ElementsAre("coins"));
    EXPECT_EQ(store->GetInt("coins"), 1);
}

TEST(SqlitePrefStoreTest, AnUnbalancedEndIsLoggedAndRefused) {
    TempDir dir;
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store);
    log::Capture capture;
    EXPECT_FALSE(store->EndTransaction());
    EXPECT_TRUE(capture.Contains(log::Level::Error, "not begun"));
    // The refused end must not upset the nesting depth: this set still commits on its own and is
    // found after reopening.
    EXPECT_TRUE(store->SetInt("coins", 1));
    store.reset();
    EXPECT_EQ(SqlitePrefStore::Open(dir.path())->GetInt("coins"), 1);
}

TEST(SqlitePrefStoreTest, FolderAndFilesArePrivate) {
    TempDir dir;
    // Made beforehand with mode 0755, so the store has to tighten a folder it didn't create.
    fs::create_directories(dir.path());
    ::chmod(dir.path().c_str(), 0755);
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store);
    store->SetString("DeviceInfo", "token");
    EXPECT_EQ(ModeOf(dir.path()), 0700u);
    // Checked while the store is open, because SQLite removes the -wal and -shm files when the
    // last connection closes. The write-ahead log holds the values themselves, so it must be as
    // private as the main file.
    for (const char* name : {"prefs.sqlite3", "prefs.sqlite3-wal", "prefs.sqlite3-shm"}) {
        EXPECT_EQ(ModeOf(dir.path() / name), 0600u) << name;
    }
}

// Ways a store file can be unreadable; each must be kept aside byte for byte.
struct DamageCase {
    const char* name;
    // Receives the path of prefs.sqlite3 in a folder that exists, and leaves a bad file there.
    std::function<void(const fs::path& file)> damage;
};

// The store closes on return, which moves the rows from the write-ahead log into the main file;
// only then does overwriting bytes of that file hit real data. 200 rows of 200 bytes are some
// 40,000 bytes, well past the first page.
void WriteValidStoreWithRows(const fs::path& dir, int rows) {
    auto store = SqlitePrefStore::Open(dir);
    for (int i = 0; i < rows; ++i) {
        store->SetString("key" + std::to_string(i), std::string(200, 'v'));
    }
}

const DamageCase kDamages[] = {
    {"not a database",
     [](const fs::path& file) { std::ofstream(file, std::ios::binary) << "this is no store\n"; }},
    {"damaged pages",
     [](const fs::path& file) {
         WriteValidStoreWithRows(file.parent_path(), 200);
         // Opened for reading and writing, since an output stream alone would truncate the file.
         std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(4096);  // the header of the second page: its b-tree no longer parses
         const std::string junk(3000, '\x5a');
         f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
     }},
    {"table of another shape",
     [](const fs::path& file) {
         // A sound database whose prefs table lacks the columns key, type and value, so it fails
         // on its shape and not on its bytes.
         sqlite3* db = nullptr;
         sqlite3_open(file.c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE prefs (name TEXT, data BLOB)", nullptr, nullptr, nullptr);
         sqlite3_close(db);
     }},
};

TEST(SqlitePrefStoreTest, UnreadableFilesAreMovedAsideAndANewStoreStarts) {
    for (const auto& c : kDamages) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directories(dir.path());
        const fs::path file = dir.path() / "prefs.sqlite3";
        c.damage(file);
        // Read before Open, which moves the file away.
        const std::string before = ReadFile(file);

        log::Capture capture;
        auto store = SqlitePrefStore::Open(dir.path());
        ASSERT_TRUE(store);
        // None of the 200 rows of the damaged store is carried over; the new store starts empty
        // and accepts sets.
        EXPECT_TRUE(store->Keys().empty());
        EXPECT_TRUE(store->SetInt("fresh", 1));
        EXPECT_TRUE(capture.Contains(log::Level::Error, "prefs.sqlite3.corrupt-1"));
        EXPECT_TRUE(ReadFile(dir.path() / "prefs.sqlite3.corrupt-1") == before);  // binary
    }
}

TEST(SqlitePrefStoreTest, ASecondDamagedFileGetsTheNextNumber) {
    TempDir dir;
    fs::create_directories(dir.path());
    const fs::path file = dir.path() / "prefs.sqlite3";
    std::ofstream(file) << "first broken file";
    ASSERT_TRUE(SqlitePrefStore::Open(dir.path()));
    // The Open above left a fresh store under this name. Its journal files go too, so they can't
    // be paired with the next broken file.
    fs::remove(file);
    fs::remove(dir.path() / "prefs.sqlite3-wal");
    fs::remove(dir.path() / "prefs.sqlite3-shm");
    std::ofstream(file) << "second broken file";
    ASSERT_TRUE(SqlitePrefStore::Open(dir.path()));
    // The number 1 is taken, so the second file becomes corrupt-2 and the first is not
    // overwritten.
    EXPECT_EQ(ReadFile(dir.path() / "prefs.sqlite3.corrupt-1"), "first broken file");
    EXPECT_EQ(ReadFile(dir.path() / "prefs.sqlite3.corrupt-2"), "second broken file");
}

TEST(SqlitePrefStoreTest, AFolderInPlaceOfTheFileIsMovedAside) {
    TempDir dir;
    // Not empty, so the folder has to be moved as a whole with its contents.
    fs::create_directories(dir.path() / "prefs.sqlite3" / "inside");
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store);
    EXPECT_TRUE(fs::is_directory(dir.path() / "prefs.sqlite3.corrupt-1" / "inside"));
    EXPECT_TRUE(store->SetInt("k", 1));
}

TEST(SqlitePrefStoreTest, AStoreLockedByAnotherProgramIsLeftAlone) {
    TempDir dir;
    fs::create_directories(dir.path());
    const fs::path file = dir.path() / "prefs.sqlite3";
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
    // Builds by hand the table the store expects, with type 1 for an int. BEGIN EXCLUSIVE is left
    // open on purpose: it holds the lock while the store tries to open.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, "
                           "type INTEGER NOT NULL, value);"
                           "INSERT INTO prefs VALUES ('coins', 1, 600);"
                           "BEGIN EXCLUSIVE;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);

    log::Capture capture;
    // Moving the file aside here would cost the player a good store, so Open has to tell busy from
    // damaged.
    EXPECT_EQ(SqlitePrefStore::Open(dir.path()), nullptr);  // busy: not the file's fault
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.sqlite3.corrupt-1"));
    EXPECT_TRUE(capture.Contains(log::Level::Error, "cannot open the store"));

    // Once the lock is released the same file opens with its old row, which shows that the refusal
    // changed nothing.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->GetInt("coins"), 600);
}

TEST(SqlitePrefStoreTest, AFileLargerThanAnyStoreIsRefusedUnreadAndLeftAlone) {
    TempDir dir;
    fs::create_directories(dir.path());
    const fs::path file = dir.path() / "prefs.sqlite3";
    std::ofstream(file) << "x";
    // One byte over the limit is the smallest size that must be refused.
    fs::resize_file(file, SqlitePrefStore::kMaxFileBytes + 1);  // sparse: costs no disk
    log::Capture capture;
    std::string whyNot;
    EXPECT_EQ(SqlitePrefStore::Open(dir.path(), &whyNot), nullptr);
    EXPECT_NE(whyNot.find("more than the"), std::string::npos) << whyNot;
    // The caller and the log are given the same reason.
    EXPECT_TRUE(capture.Contains(log::Level::Error, whyNot));
    // Unlike a damaged file, this one is neither moved nor cut.
    EXPECT_EQ(fs::file_size(file), SqlitePrefStore::kMaxFileBytes + 1);
    EXPECT_FALSE(fs::exists(dir.path() / "prefs.sqlite3.corrupt-1"));
}

TEST(SqlitePrefStoreTest, AJournalThatIsNoRegularFileRefusesTheStoreAndLeavesItAlone) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "a FIFO"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         "a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        {
            // Makes a sound store and closes it, so that the journal planted below is the only
            // thing wrong.
            auto store = SqlitePrefStore::Open(dir.path());
            ASSERT_TRUE(store);
            ASSERT_TRUE(store->SetInt("coins", 600));
        }
        const fs::path wal = dir.path() / "prefs.sqlite3-wal";
        // SQLite may already have deleted it on closing; removing a missing file is no error.
        fs::remove(wal);
        c.make(wal);
        log::Capture capture;
        std::string whyNot;
        // SQLite looks for its write-ahead log under this name beside the database, so the odd
        // entry is reason enough to refuse a main file that is good.
        EXPECT_EQ(SqlitePrefStore::Open(dir.path(), &whyNot), nullptr);
        EXPECT_NE(whyNot.find(c.reason), std::string::npos) << whyNot;
        EXPECT_FALSE(fs::exists(dir.path() / "prefs.sqlite3.corrupt-1")) << "nothing moved";
        // With the entry gone the untouched main file opens again and still holds 600.
        fs::remove(wal);
        auto again = SqlitePrefStore::Open(dir.path());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->GetInt("coins"), 600);
    }
}

TEST(SqlitePrefStoreTest, RowsOfUnknownKindReadAsAbsentAndTheRestLoads) {
    TempDir dir;
    {
        auto store = SqlitePrefStore::Open(dir.path());
        // Creates the table that the rows below are inserted into, and one row that must load.
        store->SetInt("good", 5);
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir.path() / "prefs.sqlite3").c_str(), &db), SQLITE_OK);
    // Type 1 marks an int and 2 a float; 9 is no known kind. 4294967296 is 2^32, too big for 32
    // bits, and cutting it down would read as 0, so the row has to be dropped instead.
    const char* rows =
        "INSERT INTO prefs VALUES ('kind 9', 9, 1);"
        "INSERT INTO prefs VALUES ('int as text', 1, 'x');"
        "INSERT INTO prefs VALUES ('int too big', 1, 4294967296);"
        "INSERT INTO prefs VALUES ('float as text', 2, 'x');";
    ASSERT_EQ(sqlite3_exec(db, rows, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    log::Capture capture;
    auto store = SqlitePrefStore::Open(dir.path());
    ASSERT_TRUE(store);
    EXPECT_EQ(store->Keys(), std::vector<std::string>{"good"});
    EXPECT_EQ(store->GetInt("good"), 5);
    // One warning for each of the four odd rows.
    EXPECT_EQ(capture.Count(log::Level::Warn), 4u);
    // The odd row is replaced by the next set of its key.
    EXPECT_TRUE(store->SetInt("int as text", 3));
    // Reopened so that the value must come from the file, not from memory.
    store.reset();
    EXPECT_EQ(SqlitePrefStore::Open(dir.path())->GetInt("int as text"), 3);
}

TEST(OpenPrefStoreTest, AnUnusableFolderGivesAMemoryStoreAndAnError) {
    TempDir dir;
    fs::create_directories(dir.path());
    // A regular file where a parent folder is needed: the data folder can't be made under it,
    // whatever the permissions.
    const fs::path blocker = dir.path() / "file";
    std::ofstream(blocker) << "x";
    log::Capture capture;
    auto store = OpenPrefStore(blocker / "data");
    ASSERT_TRUE(store);
    // A null cast shows that this is not a SQLite store. It still takes and answers values, so the
    // caller can go on without a null check.
    EXPECT_EQ(dynamic_cast<SqlitePrefStore*>(store.get()), nullptr);
    EXPECT_TRUE(store->SetInt("k", 1));
    EXPECT_EQ(store->GetInt("k"), 1);
    EXPECT_TRUE(capture.Contains(log::Level::Error, "store in memory"));
    // The fallback must not remove or replace what stood in the way.
    EXPECT_TRUE(fs::is_regular_file(blocker));
}

// SetPrefStore takes ownership of the new store and hands back the one it replaces.
TEST(PrefsTest, CurrentStoreCanBeReplacedAndIsNeverMissing) {
    auto first = std::make_unique<MemoryPrefStore>();
    first->SetInt("marker", 1);
    // Kept for comparing addresses, because the owning pointer is moved away on the next line.
    PrefStore* firstRaw = first.get();
    auto previous = SetPrefStore(std::move(first));
    EXPECT_EQ(&Prefs(), firstRaw);
    EXPECT_EQ(Prefs().GetInt("marker"), 1);

    // Null doesn't leave the program without a store: an empty one takes its place, so "marker" is
    // gone and Prefs() can still be used.
    auto back = SetPrefStore(nullptr);
    EXPECT_EQ(back.get(), firstRaw);
    EXPECT_FALSE(Prefs().HasKey("marker"));
    Prefs().SetInt("x", 2);  // an empty store, still usable
    // Puts back the store that was current before, as it is shared by the whole test process.
    SetPrefStore(std::move(previous));
}

}  // namespace
}  // namespace engine
