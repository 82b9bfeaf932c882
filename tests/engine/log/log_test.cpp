/*
 * Checks the process-wide log from both ends: messages go in through the level functions and are
 * read back from the log file, captured stderr, the buffer of recent lines or a Capture. The sink
 * (stderr or one file), its level and the buffer are shared by the whole process, so the fixture
 * resets them around every test. The sink level decides what reaches stderr or the file, while the
 * buffer and captures are expected to receive messages below it too.
 */
#include "engine/log/log.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace engine::log {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

std::vector<std::string> ReadLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

class LogTest : public ::testing::Test {
  protected:
    // Tests compare the buffer exactly, so lines left by an earlier test are drained here, after
    // the sink and level are back to known values.
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("wumble-log-test-" + std::to_string(::getpid()));
        // A process id can be reused, so a folder left by an earlier run is cleared first.
        std::filesystem::remove_all(dir_);
        ConfigureStderrLog();
        SetSinkLevel(Level::Info);
        (void)TakeRecentLines();
    }
    void TearDown() override {
        // Moves the sink off the file before its folder is deleted.
        ConfigureStderrLog();
        std::filesystem::remove_all(dir_);
    }
    std::filesystem::path dir_;
};

TEST_F(LogTest, FileGetsOneVerbatimLinePerMessageAndStdoutNothing) {
    // Neither dir_ nor logs exists at this point, so ConfigureFileLog has to create the missing
    // parents itself.
    const auto file = dir_ / "logs" / "wumble.log";
    ASSERT_TRUE(ConfigureFileLog(file));
    // The second message would come out changed if it were ever used as a format string.
    const std::vector<std::string> messages = {
        "找不到表：task",
        "braces {} and {0} and %s stay",
        "two\nlines",
    };
    ::testing::internal::CaptureStdout();
    for (const auto& m : messages) {
        Warn(m);
    }
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

    const auto lines = ReadLines(file);
    // Three messages give three lines only because the newline inside the last is escaped; written
    // raw it would make four.
    ASSERT_EQ(lines.size(), messages.size());
    EXPECT_THAT(lines[0], HasSubstr("[warn] 找不到表：task"));
    EXPECT_THAT(lines[1], HasSubstr("braces {} and {0} and %s stay"));
    EXPECT_THAT(lines[2], HasSubstr("two\\nlines"));
}

TEST_F(LogTest, StderrIsTheDefaultSink) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Error("disk on fire");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    EXPECT_THAT(err, HasSubstr("[error] disk on fire"));
}

TEST_F(LogTest, SinkLevelFiltersTheSinkButTheBufferKeepsEverything) {
    const auto file = dir_ / "wumble.log";
    ASSERT_TRUE(ConfigureFileLog(file));
    // Debug is below the Info level set in SetUp, so this line must miss the file and still reach
    // the buffer.
    Debug("hidden detail");
    Info("shown");
    SetSinkLevel(Level::Debug);
    Debug("now shown detail");

    const auto lines = ReadLines(file);
    // The file is read while it is still the sink, so each line has to be flushed by the time its
    // call returns.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr("shown"));
    EXPECT_THAT(lines[1], HasSubstr("[debug] now shown detail"));
    EXPECT_THAT(TakeRecentLines(),
                ElementsAre("[debug] hidden detail", "[info] shown", "[debug] now shown detail"));
}

TEST_F(LogTest, RecentLinesDrainOncePerCall) {
    SetSinkLevel(Level::Error);  // keep the test's output quiet
    Info("a");
    Error("b");
    // "a" is below the Error sink level and is buffered all the same. Taking the lines empties the
    // buffer, so the second call finds nothing.
    EXPECT_THAT(TakeRecentLines(), ElementsAre("[info] a", "[error] b"));
    EXPECT_THAT(TakeRecentLines(), IsEmpty());
    Warn("c");
    // Draws on the same buffer as TakeRecentLines but keeps level and text apart.
    const auto entries = TakeRecentEntries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].level, Level::Warn);
    EXPECT_EQ(entries[0].message, "c");
}

TEST_F(LogTest, BufferKeepsTheNewestLinesAndSaysHowManyWereDropped) {
    SetSinkLevel(Level::Error);
    const std::size_t extra = 5;
    for (std::size_t i = 0; i < kRecentLineCapacity + extra; ++i) {
        Info("line " + std::to_string(i));
    }
    const auto lines = TakeRecentLines();
    // The notice about dropped lines comes on top of a full buffer, hence one more than the
    // capacity.
    ASSERT_EQ(lines.size(), kRecentLineCapacity + 1);
    EXPECT_EQ(lines.front(), "[warn] 5 earlier log lines were dropped");
    EXPECT_EQ(lines[1], "[info] line 5");
    EXPECT_EQ(lines.back(), "[info] line " + std::to_string(kRecentLineCapacity + extra - 1));
}

TEST_F(LogTest, LinesFromManyThreadsArriveWhole) {
    const auto file = dir_ / "threads.log";
    ASSERT_TRUE(ConfigureFileLog(file));
    // Begun before the threads start, so it sees all 4 * 300 = 1200 messages.
    Capture capture;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is copied because the loop changes it while the thread runs.
        threads.emplace_back([t] {
            for (int i = 0; i < kPerThread; ++i) {
                Info("worker " + std::to_string(t) + " line " + std::to_string(i) + " end");
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // Threads interleave in no fixed order, so the texts are compared as sets.
    std::set<std::string> expected;
    for (int t = 0; t < kThreads; ++t) {
        for (int i = 0; i < kPerThread; ++i) {
            expected.insert("worker " + std::to_string(t) + " line " + std::to_string(i) + " end");
        }
    }
    std::set<std::string> captured;
    for (const auto& e : capture.Entries()) {
        captured.insert(e.message);
    }
    EXPECT_EQ(captured, expected);
    std::set<std::string> inFile;
    for (const auto& line : ReadLines(file)) {
        const auto start = line.find("worker");
        ASSERT_NE(start, std::string::npos) << line;
        // Takes everything from "worker" to the end of the line, so a torn or merged line yields a
        // text that is not expected.
        inFile.insert(line.substr(start));
    }
    EXPECT_EQ(inFile, expected);
}

TEST_F(LogTest, CaptureSeesOnlyItsLifetime) {
    SetSinkLevel(Level::Error);
    Info("before");
    {
        Capture capture;
        Info("during");
        Error("bad thing 坏");
        EXPECT_TRUE(capture.Contains(Level::Error, "坏"));
        EXPECT_FALSE(capture.Contains(Level::Info, "before"));
        EXPECT_FALSE(capture.Contains(Level::Error, "during"));  // logged at info
        EXPECT_EQ(capture.Count(Level::Info), 1u);
    }
}

TEST_F(LogTest, UnopenableFileKeepsStderrAndSaysWhy) {
    std::filesystem::create_directories(dir_);
    // A regular file used as a parent folder makes the open fail whatever the user's permissions,
    // even for root.
    const auto blocker = dir_ / "plain-file";
    std::ofstream(blocker) << "x";
    Capture capture;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ConfigureFileLog(blocker / "wumble.log"));
    Info("still logged");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(capture.Contains(Level::Error, "cannot open the log file"));
    EXPECT_THAT(err, HasSubstr("still logged"));
}

}  // namespace
}  // namespace engine::log
