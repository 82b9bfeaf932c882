#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "engine/http/http_client.hpp"
#include "tests/server/support.hpp"

extern char** environ;

namespace {

using server_test::TempDir;

// The server program as a child process, its standard output on a pipe and its standard error
// in a file.
class Child {
  public:
    Child(const std::vector<std::string>& args, const std::string& stderrFile) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> all{WUMBLE_SERVER_EXE};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& arg : all) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, WUMBLE_SERVER_EXE, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        out_ = ::fdopen(pipeFds[0], "r");
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (out_ != nullptr) {
            std::fclose(out_);
        }
    }

    // The next line of standard output; empty at its end.
    std::string ReadLine() {
        std::string line;
        int c = 0;
        while (out_ != nullptr && (c = std::fgetc(out_)) != EOF && c != '\n') {
            line.push_back(static_cast<char>(c));
        }
        return line;
    }
    void Signal(int signal) { ::kill(pid_, signal); }
    // Exit status, or -1 when the child did not exit normally.
    int Wait() {
        int status = 0;
        const pid_t waited = ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

std::string ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ServerProgram, ReportsItsEphemeralPortServesAndStopsOnSigterm) {
    TempDir dir;
    const std::string errors = (dir.path() / "stderr.txt").string();
    const std::string secret = "tok-program-41d2";
    Child child({"--port", "0", "--data-dir", (dir.path() / "data").string(), "--verbose"}, errors);
    const std::string ready = child.ReadLine();
    std::smatch match;
    const std::regex form(
        R"(^wumble-server listening on https://127\.0\.0\.1:(\d+)/ certificate (.+)$)");
    ASSERT_TRUE(std::regex_match(ready, match, form)) << ready;
    const int port = std::stoi(match[1]);
    EXPECT_GT(port, 0);
    EXPECT_EQ(match[2], (dir.path() / "data" / "cert.pem").string());

    {
        engine::HttpSettings settings;
        settings.caFile = match[2];
        engine::HttpClient client(settings);
        const std::string base = "https://127.0.0.1:" + std::to_string(port) + "/";
        const engine::HttpResult sync =
            server_test::PostAndWait(client, base + "/a/zint/orchel/account/sync",
                                     "auth_token=" + secret, R"({"cash_balance":8.5})");
        ASSERT_TRUE(sync.Succeeded()) << sync.error;
        const engine::HttpResult info = server_test::PostAndWait(
            client, base + "a/zint/orchel/account/info", "auth_token=" + secret, "{}");
        const auto answer = nlohmann::json::parse(info.body, nullptr, false);
        EXPECT_EQ(answer["data"]["cash_balance"], 8.5) << info.body;
    }
    child.Signal(SIGTERM);
    EXPECT_EQ(child.Wait(), 0);
    const std::string log = ReadFile(errors);
    EXPECT_NE(log.find("server POST //a/zint/orchel/account/sync -> 200"), std::string::npos)
        << log;
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
}

TEST(ServerProgram, RefusesBadArguments) {
    struct ArgsCase {
        std::vector<std::string> args;
        bool succeeds;
    };
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    const ArgsCase cases[] = {
        {{"--help"}, true},
        {{"--fault", "bogus", "--data-dir", data}, false},
        {{"--fault", "every-0:500", "--data-dir", data}, false},
        {{"--port", "70000", "--data-dir", data}, false},
        {{"--cert", (dir.path() / "c.pem").string(), "--data-dir", data}, false},
        {{"--listen", "192.0.2.1", "--port", "0", "--data-dir", data}, false},
        {{"--threads", "0", "--data-dir", data}, false},
        {{"--max-connections", "0", "--data-dir", data}, false},
        {{"--max-header-bytes", "10", "--data-dir", data}, false},
        {{"--request-timeout-ms", "0", "--data-dir", data}, false},
        {{"--remote-config", (dir.path() / "absent.json").string(), "--data-dir", data}, false},
        {{"--remote-config", data + "-not-json", "--port", "0", "--data-dir", data}, false},
        {{"--bonus-cash", "-1", "--data-dir", data}, false},
    };
    std::ofstream(data + "-not-json") << "[1, 2]";
    for (const ArgsCase& c : cases) {
        Child child(c.args, (dir.path() / "stderr.txt").string());
        std::string all;
        for (std::string line = child.ReadLine(); !line.empty(); line = child.ReadLine()) {
            all += line + "\n";
        }
        const int status = child.Wait();
        EXPECT_EQ(status == 0, c.succeeds) << c.args.front() << " exit " << status;
        EXPECT_EQ(all.find("listening on"), std::string::npos) << c.args.front();
    }
}

}  // namespace
