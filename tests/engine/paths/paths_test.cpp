/*
 * Checks where the program's folders are placed and how its private files are made, written and
 * read. The folder tests feed ResolveFolders a fake environment, so they don't depend on the
 * machine, and one test covers the real environment. The file tests work in a scratch folder per
 * process and inspect modes, contents and leftover entries on the real file system. Failures come
 * back as results with an error text rather than as exceptions, and the tests match parts of that
 * text.
 */
#include "engine/paths/paths.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace engine::paths {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

// The lambda owns the map, so the lookup can outlive the argument. An absent name answers nullopt,
// which keeps it distinct from a variable set to an empty value. The name is turned into a string
// because this map has no lookup by string_view.
EnvLookup FakeEnv(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        auto it = values.find(std::string(name));
        if (it == values.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

// One row: the environment and the data-dir option go in, three folders come out. The name labels
// a failure.
struct FolderCase {
    const char* name;
    std::map<std::string, std::string> env;
    std::optional<fs::path> dataDirOption;
    fs::path data;
    fs::path logs;
    fs::path cache;
};

// Each folder is resolved on its own. An absolute XDG variable gets "wumble" appended, so /d gives
// /d/wumble; otherwise the folder falls back to a path under HOME. The option is used as it
// stands, /tmp/play, and moves only the data folder. A HOME that isn't absolute is dropped too,
// which leaves relative paths.
TEST(ResolveFoldersTest, OptionThenXdgThenHome) {
    const FolderCase cases[] = {
        {"home defaults",
         {{"HOME", "/home/p"}},
         std::nullopt,
         "/home/p/.local/share/wumble",
         "/home/p/.local/state/wumble",
         "/home/p/.cache/wumble"},
        {"xdg variables",
         {{"HOME", "/home/p"},
          {"XDG_DATA_HOME", "/d"},
          {"XDG_STATE_HOME", "/s"},
          {"XDG_CACHE_HOME", "/c"}},
         std::nullopt,
         "/d/wumble",
         "/s/wumble",
         "/c/wumble"},
        {"data-dir option wins over xdg",
         {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/d"}},
         fs::path("/tmp/play"),
         "/tmp/play",
         "/home/p/.local/state/wumble",
         "/home/p/.cache/wumble"},
        {"empty and relative xdg values are ignored",
         {{"HOME", "/home/p"}, {"XDG_DATA_HOME", ""}, {"XDG_STATE_HOME", "rel"}},
         fs::path(""),
         "/home/p/.local/share/wumble",
         "/home/p/.local/state/wumble",
         "/home/p/.cache/wumble"},
        {"no usable home",
         {{"HOME", "not/absolute"}},
         std::nullopt,
         ".local/share/wumble",
         ".local/state/wumble",
         ".cache/wumble"},
    };
    for (const auto& c : cases) {
        const Folders folders = ResolveFolders(c.dataDirOption, FakeEnv(c.env));
        EXPECT_EQ(folders.data, c.data) << c.name;
        EXPECT_EQ(folders.logs, c.logs) << c.name;
        EXPECT_EQ(folders.cache, c.cache) << c.name;
    }
}

TEST(SystemEnvironmentTest, ReadsVariablesAndFindsHomeWithoutTheVariable) {
    // Taken before the variable is set: the lookup has to read the environment at each call, not a
    // snapshot.
    const auto env = SystemEnvironment();
    ::setenv("WUMBLE_PATHS_TEST_VARIABLE", "value", 1);
    EXPECT_EQ(env("WUMBLE_PATHS_TEST_VARIABLE"), std::optional<std::string>("value"));
    ::unsetenv("WUMBLE_PATHS_TEST_VARIABLE");
    EXPECT_EQ(env("WUMBLE_PATHS_TEST_VARIABLE"), std::nullopt);

    const char* saved = std::getenv("HOME");
    // Copied before unsetenv, since the pointer from getenv may not stay valid once the
    // environment changes.
    const std::string savedHome = saved ? saved : "";
    ::unsetenv("HOME");
    const auto home = env("HOME");
    // HOME is put back before the assertions, as a failing ASSERT returns at once and would leave
    // it unset for later tests.
    if (saved) {
        ::setenv("HOME", savedHome.c_str(), 1);
    }
    ASSERT_TRUE(home.has_value());
    EXPECT_TRUE(fs::path(*home).is_absolute()) << *home;
}

// Permission bits including setuid, setgid and sticky, without the file type. stat follows links,
// so a link answers for its target.
mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st.st_mode & 07777;
}

// Binary and copied through the stream buffer, so NUL bytes and line ends arrive unchanged.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Gives each test an empty root_ that exists; the process id keeps parallel runs apart.
class PrivateFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("wumble-paths-test-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(PrivateFilesTest, CreatesMissingFoldersPrivate) {
    // Set explicitly because the umask decides what mode create_directories gives, and the last
    // check needs a known 0755.
    ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
    const fs::path dir = root_ / "a" / "b" / "wumble";
    // The streamed part runs only when the assertion fails, so the second call serves just to
    // fetch the error text.
    ASSERT_TRUE(EnsurePrivateDir(dir)) << EnsurePrivateDir(dir).error;
    // All three levels were missing, so each must be 0700, not just the last one.
    for (const fs::path& p : {root_ / "a", root_ / "a" / "b", dir}) {
        EXPECT_EQ(ModeOf(p), 0700u) << p;
    }
    EXPECT_EQ(ModeOf(root_), 0755u);  // an existing ancestor is not ours to change
}

TEST_F(PrivateFilesTest, TightensAnExistingFolderOfOurs) {
    // 0500 shows that the mode is set rather than only narrowed: the owner's missing write bit has
    // to come back. The folder names carry the mode in decimal, so 0755 becomes existing-493.
    for (mode_t before : {mode_t{0755}, mode_t{0777}, mode_t{0700}, mode_t{0500}}) {
        const fs::path dir = root_ / ("existing-" + std::to_string(before));
        fs::create_directory(dir);
        ASSERT_EQ(::chmod(dir.c_str(), before), 0);
        EXPECT_TRUE(EnsurePrivateDir(dir)) << before;
        EXPECT_EQ(ModeOf(dir), 0700u) << before;
    }
}

TEST_F(PrivateFilesTest, RefusesWhatIsNotAFolder) {
    const fs::path file = root_ / "plain";
    std::ofstream(file) << "x";
    const Result onFile = EnsurePrivateDir(file);
    EXPECT_FALSE(onFile);
    EXPECT_THAT(onFile.error, HasSubstr("not a folder"));
    // A path below a plain file and an empty path can't become folders either.
    EXPECT_FALSE(EnsurePrivateDir(file / "below"));
    EXPECT_FALSE(EnsurePrivateDir(""));
}

TEST_F(PrivateFilesTest, AtomicWriteReplacesWholeWithMode0600AndLeavesNoTemporaries) {
    const fs::path file = root_ / "device_id";
    // Longer than the replacement, so a write in place without truncation would leave a visible
    // tail.
    std::ofstream(file) << "old contents that are longer than the new ones";
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    // The length is given because the text holds a NUL: ten bytes up to the space, then two
    // characters of three bytes each, 16 in all.
    const std::string contents("new\0bytes 设备", 16);

    ASSERT_TRUE(WritePrivateFileAtomic(file, contents));

    EXPECT_EQ(ReadFile(file), contents);
    // The file was 0644 before; the replacement must not inherit that mode.
    EXPECT_EQ(ModeOf(file), 0600u);
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(root_)) {
        entries.push_back(entry.path().filename());
    }
    // A temporary file left in the folder would appear here as a second entry.
    EXPECT_EQ(entries, std::vector<fs::path>{"device_id"});
}

TEST_F(PrivateFilesTest, AtomicWriteFailuresLeaveTheOldStateAlone) {
    // The write doesn't create parents: a missing folder is a failure and stays missing.
    EXPECT_FALSE(WritePrivateFileAtomic(root_ / "missing" / "f", "x"));
    EXPECT_FALSE(fs::exists(root_ / "missing"));

    // The target is a non-empty folder: the rename fails and the temporary file is removed.
    const fs::path folder = root_ / "taken";
    fs::create_directories(folder / "inside");
    const Result r = WritePrivateFileAtomic(folder, "x");
    EXPECT_FALSE(r);
    EXPECT_THAT(r.error, HasSubstr("cannot replace"));
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(root_)) {
        entries.push_back(entry.path().filename());
    }
    EXPECT_EQ(entries, std::vector<fs::path>{"taken"});
    EXPECT_TRUE(fs::is_directory(folder / "inside"));
}

TEST_F(PrivateFilesTest, MakeFilePrivateSetsMode0600) {
    const fs::path file = root_ / "journal";
    std::ofstream(file) << "x";
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    EXPECT_TRUE(MakeFilePrivate(file));
    EXPECT_EQ(ModeOf(file), 0600u);
    EXPECT_FALSE(MakeFilePrivate(root_ / "absent"));
}

// Every row builds one kind of entry at the same path and asks both ReadRegularFile and
// CheckRegularFile about it. Links are followed, so a dangling one counts as missing and one to a
// device is refused as a device. The limit is inclusive: 64 bytes are read, 65 are refused.
TEST_F(PrivateFilesTest, OnlyARegularFileOfASaneSizeIsRead) {
    using Status = FileRead::Status;
    constexpr std::size_t kMax = 64;
    struct Case {
        const char* what;
        // Builds the entry at the path it is given; the row with nothing there leaves it empty.
        std::function<void(const fs::path&)> make;
        Status status;
        std::string text;   // when read
        std::string error;  // a part of the refusal
    };
    const Case cases[] = {
        {"nothing there", [](const fs::path&) {}, Status::Missing, "", ""},
        {"a dangling link", [](const fs::path& p) { fs::create_symlink("absent", p); },
         Status::Missing, "", ""},
        {"a small file", [](const fs::path& p) { std::ofstream(p) << "id\n"; }, Status::Read,
         "id\n", ""},
        {"a file of exactly the limit",
         [](const fs::path& p) { std::ofstream(p) << std::string(kMax, 'x'); }, Status::Read,
         std::string(kMax, 'x'), ""},
        {"a link to a small file",
         [this](const fs::path& p) {
             std::ofstream(root_ / "target") << "t";
             fs::create_symlink(root_ / "target", p);
         },
         Status::Read, "t", ""},
        {"one byte too many",
         [](const fs::path& p) { std::ofstream(p) << std::string(kMax + 1, 'x'); }, Status::Refused,
         "", "holds 65 bytes, more than the 64"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, Status::Refused, "",
         "is a folder"},
        {"a FIFO without a writer",
         [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, Status::Refused, "",
         "is a FIFO"},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         Status::Refused, "", "is a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = root_ / "entry";
        // Removing a link leaves what it points to, so the target is deleted separately.
        fs::remove_all(file);
        fs::remove_all(root_ / "target");
        c.make(file);
        // A plain blocking open of a FIFO without a writer would hang here, and /dev/zero has no
        // end, so the kind of file must be settled before any reading.
        const FileRead read = ReadRegularFile(file, kMax);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.text, c.text);
        EXPECT_THAT(read.error, HasSubstr(c.error));
        // The check has to agree with the read: a refused entry exists and has an error, a missing
        // one has neither.
        const FileCheck check = CheckRegularFile(file, kMax);
        EXPECT_EQ(check.exists, c.status != Status::Missing);
        EXPECT_EQ(check.error.has_value(), c.status == Status::Refused);
    }
}

}  // namespace
}  // namespace engine::paths
