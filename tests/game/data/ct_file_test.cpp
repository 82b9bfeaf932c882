/*
 * Exercises the file and directory helpers on the real file system, inside a folder of its own
 * under the test temp directory. Failures are expected as false or an empty optional, not as
 * exceptions. The tests build on the "a/b" tree made in SetUp and check results partly through the
 * helpers and partly through std::filesystem directly.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "game/data/ct_file.hpp"

namespace wumble {
namespace {

namespace fs = std::filesystem;

class CTFileTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture do not meet in one folder.
        root = fs::path(::testing::TempDir()) /
               ("ct_file_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An aborted run may have left files behind, which would break checks such as "does not
        // exist yet".
        fs::remove_all(root);
        // Also shows that missing parents are created, since root itself has just been removed. If
        // it fails, googletest skips the test body.
        ASSERT_TRUE(CTDirectory::CreateDirectory(root / "a" / "b"));
    }
    void TearDown() override { fs::remove_all(root); }
    fs::path root;
};

TEST_F(CTFileTest, WholeFilesRoundTripAndReplace) {
    const fs::path text = root / "a" / "t.txt";
    EXPECT_FALSE(CTFile::Exists(text));
    EXPECT_EQ(CTFile::ReadAllText(text), std::nullopt);
    // The longer text goes first on purpose: writing "second" over its start without truncating
    // would leave "second longer text".
    ASSERT_TRUE(CTFile::WriteAllText(text, "first, longer text"));
    ASSERT_TRUE(CTFile::WriteAllText(text, "second"));
    EXPECT_EQ(CTFile::ReadAllText(text), "second");  // replaced, not overlaid
    EXPECT_FALSE(fs::exists(root / "a" / "t.txt.tmp"));

    // Zero bytes would cut the data short if it were handled as a C string, and 10 and 13 would
    // suffer from line-end translation in text mode.
    const std::vector<std::uint8_t> bytes = {0, 255, 10, 13, 0};
    const fs::path binary = root / "a" / "b" / "p.png";
    ASSERT_TRUE(CTFile::WriteAllBytes(binary, bytes));
    EXPECT_EQ(CTFile::ReadAllBytes(binary), bytes);
    EXPECT_FALSE(CTFile::WriteAllText(root / "missing" / "x.txt", "x"));  // no folder
    EXPECT_EQ(CTFile::ReadAllText(root / "a"), std::nullopt);             // a folder
}

TEST_F(CTFileTest, CopyDeleteAndTimes) {
    const fs::path from = root / "from.txt";
    const fs::path to = root / "to.txt";
    ASSERT_TRUE(CTFile::WriteAllText(from, "x"));
    EXPECT_TRUE(CTFile::Copy(from, to));
    // Overwriting must be asked for through the third argument; the changed content "y" then
    // proves that the second copy really replaced the target.
    EXPECT_FALSE(CTFile::Copy(from, to));  // exists, no overwrite
    ASSERT_TRUE(CTFile::WriteAllText(from, "y"));
    EXPECT_TRUE(CTFile::Copy(from, to, true));
    EXPECT_EQ(CTFile::ReadAllText(to), "y");

    const auto ticks = CTFile::GetLastWriteTime(to);
    ASSERT_TRUE(ticks.has_value());
    // Ticks are 100 ns steps counted from the year 1: 737,424 days × 86,400 s × 10,000,000. The
    // same steps counted from 1970 would be far below this bound, so the check also catches a
    // wrong epoch.
    const auto year2020 = 637134336000000000;  // 2020-01-01 in ticks
    EXPECT_GT(*ticks, year2020);
    EXPECT_EQ(CTFile::GetLastWriteTime(root / "none"), std::nullopt);

    EXPECT_TRUE(CTFile::Delete(to));
    EXPECT_FALSE(CTFile::Delete(to));          // absent
    EXPECT_FALSE(CTFile::Delete(root / "a"));  // a folder is no file
}

// Without the recursive flag a folder is deleted only when empty. Creating a folder that exists
// counts as success, but deleting one that is absent does not.
TEST_F(CTFileTest, DirectoryDeleteRules) {
    ASSERT_TRUE(CTFile::WriteAllText(root / "a" / "b" / "f", "x"));
    EXPECT_FALSE(CTDirectory::Delete(root / "a", false));  // not empty
    EXPECT_TRUE(CTDirectory::Exists(root / "a"));
    EXPECT_TRUE(CTDirectory::Delete(root / "a", true));
    EXPECT_FALSE(CTDirectory::Exists(root / "a"));
    EXPECT_FALSE(CTDirectory::Delete(root / "a", true));  // absent
    EXPECT_TRUE(CTDirectory::CreateDirectory(root / "c"));
    EXPECT_TRUE(CTDirectory::CreateDirectory(root / "c"));  // exists already
    EXPECT_TRUE(CTDirectory::Delete(root / "c", false));
}

}  // namespace
}  // namespace wumble
