// The bot in the real program: `bot play` and `bot log` through the script console.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A fresh folder for one test's runs, removed afterwards.
class BotPlay : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep test processes that run side by side out of each
        // other's folders.
        root_ = fs::temp_directory_path() /
                ("wumble_bot_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed does not reach TearDown, and its process id can come up again, so
        // leftovers are removed first.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // Runs the program's console on `script` with its own data folder `name`, past the launch page
    // first as a player gets there (the play button, then the bar); the answer lines of `script`.
    [[nodiscard]] std::vector<json> Run(const std::string& name, const std::string& script,
                                        const std::string& arguments = "") {
        const fs::path input = root_ / (name + ".txt");
        std::ofstream(input) << "tap playButton\nlaunch wait\n" << script;
        // The state and data folders both lie under root_, so a run starts without saved progress
        // and keeps its files away from the player's own. The paths are quoted for the shell, but
        // `arguments` is not, so that "--seed 7" is split into two words.
        const std::string command = "XDG_STATE_HOME='" + (root_ / name / "state").string() + "' " +
                                    WUMBLE_BINARY + " --script '" + input.string() +
                                    "' --data-dir '" + (root_ / name / "data").string() + "' " +
                                    arguments;
        std::vector<json> answers;
        FILE* pipe = ::popen(command.c_str(), "r");
        if (pipe == nullptr) {
            ADD_FAILURE() << "cannot run " << command;
            return answers;
        }
        std::string out;
        char buf[4096];
        std::size_t n = 0;
        // Reads to the end before pclose, since a program with much output would otherwise block
        // on a full pipe. fread adds no terminator, hence the explicit length.
        while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) {
            out.append(buf, n);
        }
        // A wait status, not an exit code: WEXITSTATUS means something only after WIFEXITED, and a
        // crash by signal fails here. Refused commands do not change the exit code, as the test of
        // bad commands shows.
        const int status = ::pclose(pipe);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            // Every output line must be one JSON value; anything else makes parse throw, which
            // fails the test.
            answers.push_back(json::parse(line));
        }
        // The first two answers belong to the two launch lines put before the script. If either
        // was refused, the script did not start from the game itself and its answers are
        // worthless.
        if (answers.size() < 2 || answers[0]["ok"] != true || answers[1]["ok"] != true) {
            ADD_FAILURE() << "not past the launch page: " << out;
            return {};
        }
        launchEndedAt_ = answers[1]["time"].get<double>();
        // From here on, answer 0 belongs to the first line of the caller's script.
        answers.erase(answers.begin(), answers.begin() + 2);
        return answers;
    }

    [[nodiscard]] static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path root_;
    // The game time when the launch page was passed.
    double launchEndedAt_ = 0.0;
};

TEST_F(BotPlay, ASeededHourOfPlayRepeatsExactly) {
    std::vector<std::vector<json>> runs;
    std::vector<std::string> logs;
    for (const char* name : {"first", "second"}) {
        const fs::path log = root_ / (std::string(name) + ".jsonl");
        runs.push_back(Run(name,
                           "bot play 3600 act=1 video=6\nbot log " + log.string() + "\nstate\n",
                           "--seed 7"));
        logs.push_back(Read(log));
    }
    // One answer each for the play, log and state commands, in that order.
    ASSERT_EQ(runs[0].size(), 3u);
    ASSERT_EQ(runs[1].size(), 3u);
    const json& summary = runs[0][0];
    ASSERT_EQ(summary["ok"], true) << summary.dump();
    EXPECT_EQ(runs[0][0], runs[1][0]);
    EXPECT_EQ(runs[0][2]["city"], runs[1][2]["city"]);
    EXPECT_EQ(runs[0][2]["coins"], runs[1][2]["coins"]);
    EXPECT_EQ(logs[0], logs[1]);
    // The hour was played, not idled: mystery boxes opened, pieces merged and bought, levels rose.
    EXPECT_GT(summary["boxes"].get<int>(), 0) << summary.dump();
    EXPECT_GT(summary["merges"].get<int>(), 50);
    EXPECT_GT(summary["purchases"].get<int>(), 0);
    EXPECT_GT(summary["level"].get<int>(), 1);
    // 3600 seconds are 60 minutes, with one log line for each.
    EXPECT_EQ(runs[0][1]["lines"], 60);
    std::istringstream lines(logs[0]);
    std::int64_t minute = 0;
    for (std::string line; std::getline(lines, line);) {
        const json entry = json::parse(line);
        EXPECT_EQ(entry["minute"], ++minute);
    }
    // Also keeps the comparison of the two logs honest, because Read gives an empty text for a
    // file it cannot open and two of those would be equal.
    EXPECT_EQ(minute, 60);
}

TEST_F(BotPlay, ADifferentSeedPlaysADifferentHour) {
    const auto first = Run("first", "bot play 1200\nstate\n", "--seed 7");
    const auto second = Run("second", "bot play 1200\nstate\n", "--seed 8");
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 2u);
    // The seed is the only difference between the runs, so differing cities show that it reaches
    // the play.
    EXPECT_NE(first[1]["city"], second[1]["city"]);
}

TEST_F(BotPlay, BadCommandsAnswerWhyAndPlayNothing) {
    // Twelve commands to be refused, then `state` to read the clock. 604801 is one second more
    // than a week (7 * 86400 = 604800). A refusal does not end the script, so all thirteen lines
    // are answered.
    const auto answers = Run("bad",
                             "bot\nbot play\nbot play -5\nbot play 0\nbot play ten\n"
                             "bot play 604801\nbot play 10 speed=3\nbot play 10 act=0\n"
                             "bot play 10 buy=2\nbot walk 10\nbot log\n"
                             "bot log /nonexistent-folder/minutes.jsonl\nstate\n");
    ASSERT_EQ(answers.size(), 13u);
    // Stops before the last answer, which belongs to `state` and is a success.
    for (std::size_t i = 0; i + 1 < answers.size(); ++i) {
        EXPECT_EQ(answers[i]["ok"], false) << i << ": " << answers[i].dump();
        EXPECT_TRUE(answers[i]["error"].is_string()) << i;
    }
    // The shortest time asked for above is 10 seconds, so any play at all would go far beyond this
    // margin.
    EXPECT_LT(answers.back()["time"].get<double>() - launchEndedAt_, 0.1) << "no game time passed";
}

}  // namespace
