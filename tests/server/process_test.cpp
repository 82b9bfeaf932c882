/*
 * Runs the built server program as a real child process and checks it from outside, through its
 * exit status, its output and its HTTPS answers. Child starts the program with standard output on
 * a pipe and standard error in a file; a test reads the ready line first, because that line
 * carries the port the system picked and the certificate the client has to trust. Requests then go
 * through the engine's HttpClient, and the process is stopped by a signal or by Child's
 * destructor. The two-process test also needs a PostgreSQL database, where it works in a schema of
 * its own that it drops at the end.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <barrier>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "engine/http/http_client.hpp"
#include "tests/server/support.hpp"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the child
// inherits the test's environment.
extern char** environ;

namespace {

using server_test::TempDir;

// The server program as a child process, its standard output on a pipe and its standard error
// in a file.
class Child {
  public:
    // Starts the program at once. If the pipe or the spawn fails, pid_ stays or becomes -1, and a
    // test notices through an empty ReadLine or a -1 from Wait.
    Child(const std::vector<std::string>& args, const std::string& stderrFile) {
        int pipeFds[2];
        if (::pipe(pipeFds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // These actions run in the child before the program starts: the pipe's write end becomes
        // its standard output, and the read end, which only the parent uses, is closed.
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        std::vector<std::string> all{WUMBLE_SERVER_EXE};
        all.insert(all.end(), args.begin(), args.end());
        // argv holds pointers into the strings of `all`, so `all` must be complete before this
        // loop and stay unchanged until the spawn.
        std::vector<char*> argv;
        for (std::string& arg : all) {
            argv.push_back(arg.data());
        }
        // The argument array has to end with a null pointer.
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, WUMBLE_SERVER_EXE, &actions, nullptr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        // The parent gives up its copy of the write end here. While it stayed open, reading would
        // never reach end of file, even after the child had exited.
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        out_ = ::fdopen(pipeFds[0], "r");
    }
    // Kills and reaps a child that the test did not wait for, for example after a failed ASSERT,
    // so that no server outlives its test.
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
        // Blocks until a newline or the end of output arrives. The newline is dropped, so a blank
        // line and the end of output both come back as an empty string.
        while (out_ != nullptr && (c = std::fgetc(out_)) != EOF && c != '\n') {
            line.push_back(static_cast<char>(c));
        }
        return line;
    }
    // Valid only while pid_ names a started child, so before Wait.
    void Signal(int signal) { ::kill(pid_, signal); }
    // Exit status, or -1 when the child did not exit normally.
    int Wait() {
        int status = 0;
        const pid_t waited = ::waitpid(pid_, &status, 0);
        // A reaped process id may be given to another process, so it is forgotten here and the
        // destructor will not signal it.
        pid_ = -1;
        return waited > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    // -1 means there is no child left to signal or reap.
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};

// Returns an empty string when the file cannot be opened.
std::string ReadFile(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ServerProgram, ReportsItsEphemeralPortServesAndStopsOnSigterm) {
    TempDir dir;
    const std::string errors = (dir.path() / "stderr.txt").string();
    const std::string secret = "tok-program-41d2";
    // Port 0 lets the system choose a free port, so parallel runs do not collide; the real number
    // is known only from the ready line.
    Child child({"--port", "0", "--data-dir", (dir.path() / "data").string(), "--verbose"}, errors);
    const std::string ready = child.ReadLine();
    std::smatch match;
    // Group 1 is the port and group 2 the certificate path, which the client below uses as its CA
    // file.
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
        // The base ends in a slash and the sync path starts with one, so that request goes to
        // //a/zint/..., which must still be served and is logged with both slashes. The info
        // request has a single slash.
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
    // Read only after Wait, when the exited child can add nothing more to the log.
    const std::string log = ReadFile(errors);
    EXPECT_NE(log.find("server POST //a/zint/orchel/account/sync -> 200"), std::string::npos)
        << log;
    // The player's token went out in two cookies, yet even the verbose log must not contain it.
    EXPECT_EQ(log.find(secret), std::string::npos) << log;
}

// Two server processes on one PostgreSQL database (WUMBLE_TEST_POSTGRES, set by ./test) serve
// one player: what one stored the other answers, and syncs through both at once, one reporting
// the money and the other the spins, leave both in the store after every round.
TEST(ServerProgram, TwoProcessesOnOneDatabaseServeTheSamePlayer) {
    const char* url = std::getenv("WUMBLE_TEST_POSTGRES");
    if (url == nullptr || *url == '\0') {
        GTEST_SKIP() << "WUMBLE_TEST_POSTGRES is not set";
    }
    const std::string base = url;
    // The process id keeps runs that share a database out of each other's schema.
    const std::string schema = "process_test_" + std::to_string(::getpid());
    // Each statement gets its own connection to the plain URL, without the search path, and is
    // committed before the call returns.
    const auto raw = [&](const std::string& sql) {
        pqxx::connection connection(base);
        pqxx::work tx(connection);
        tx.exec(sql);
        tx.commit();
    };
    raw("CREATE SCHEMA " + schema);
    // Makes the servers' tables land in the test's schema. A URL ending in /db becomes
    // /db?options=-csearch_path%3Dprocess_test_41 for process 41; one that already has a query
    // gets & instead. The inner equals sign is escaped because it belongs to the value.
    const std::string database = base + (base.find('?') == std::string::npos ? "?" : "&") +
                                 "options=-csearch_path%3D" + schema;
    {
        // This block ends before the schema is dropped, so both servers are dead and reaped by
        // then. The folder is declared before the children and therefore outlives them.
        TempDir dir;
        std::vector<std::unique_ptr<Child>> children;
        std::vector<std::string> bases;
        for (const char* name : {"one", "two"}) {
            children.push_back(std::make_unique<Child>(
                std::vector<std::string>{"--port", "0", "--data-dir", (dir.path() / name).string(),
                                         "--db", database},
                (dir.path() / (std::string(name) + ".txt")).string()));
            // The next server starts only after this one has reported that it listens.
            const std::string ready = children.back()->ReadLine();
            std::smatch match;
            const std::regex form(
                R"(^wumble-server listening on https://127\.0\.0\.1:(\d+)/ certificate (.+)$)");
            ASSERT_TRUE(std::regex_match(ready, match, form))
                << ready << ReadFile((dir.path() / (std::string(name) + ".txt")).string());
            bases.push_back("https://127.0.0.1:" + match[1].str() + "/a/zint/orchel/account/");
        }
        const std::string cookie = "auth_token=shared-player";
        engine::HttpSettings settings;
        settings.caFile = (dir.path() / "one" / "cert.pem").string();
        engine::HttpClient first(settings);
        // Each server has its own data folder and certificate, so each client trusts a different
        // file.
        settings.caFile = (dir.path() / "two" / "cert.pem").string();
        engine::HttpClient second(settings);
        const auto info = [&](engine::HttpClient& client, const std::string& at) {
            const auto result = server_test::PostAndWait(client, at + "info", cookie, "{}");
            return nlohmann::json::parse(result.body, nullptr, false)["data"];
        };
        ASSERT_TRUE(server_test::PostAndWait(first, bases[0] + "sync", cookie,
                                             R"({"cash_balance":4.5,"max_cash":70})")
                        .Succeeded());
        const auto seen = info(second, bases[1]);
        EXPECT_EQ(seen["cash_balance"], 4.5) << seen;
        EXPECT_EQ(seen["max_cash"], 70) << seen;

        constexpr int kRounds = 25;
        // Two threads meet here three times a round: to send together, to know that both syncs
        // have been answered, and to keep the next round from starting before the check is done.
        std::barrier step(2);
        // A plain int is enough: only the checking thread writes it, and it is read after the
        // join.
        int lostRounds = 0;
        const auto run = [&](engine::HttpClient& client, const std::string& at, const char* field,
                             bool checks) {
            for (int i = 1; i <= kRounds; ++i) {
                const std::string body = std::string(R"({"cash_balance":1.0,")") + field +
                                         "\":" + std::to_string(i) + "}";
                step.arrive_and_wait();
                (void)server_test::PostAndWait(client, at + "sync", cookie, body);
                step.arrive_and_wait();
                if (checks) {
                    const auto now = info(client, at);
                    // In round 3 one side sends money 3 and the other spins 3. If the money sync
                    // wrote back the spins it had read earlier, spin_balance would still be 2 and
                    // the round would count as lost.
                    if (now["money_balance"] != i || now["spin_balance"] != i) {
                        ++lostRounds;
                    }
                }
                step.arrive_and_wait();
            }
        };
        std::thread money([&] { run(first, bases[0], "money_balance", true); });
        // The test's own thread is the barrier's second party.
        run(second, bases[1], "spin_balance", false);
        money.join();
        EXPECT_EQ(lostRounds, 0) << "of " << kRounds << " rounds";
    }
    raw("DROP SCHEMA " + schema + " CASCADE");
}

TEST(ServerProgram, RefusesBadArguments) {
    struct ArgsCase {
        std::vector<std::string> args;
        bool succeeds;
    };
    TempDir dir;
    const std::string data = (dir.path() / "data").string();
    // All cases but --help must end with a nonzero status. The cases fail at different points:
    // 70000 is above the highest port, 65535, while the last one names a socket folder that does
    // not exist.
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
        {{"--db", data + "/server.sqlite3", "--port", "0", "--data-dir", data}, false},
        {{"--db", "postgresql:///absent?host=" + data + "-no-socket", "--port", "0", "--data-dir",
          data},
         false},
    };
    // Has to exist before the children start. The content is valid JSON, but an array at the top
    // level.
    std::ofstream(data + "-not-json") << "[1, 2]";
    for (const ArgsCase& c : cases) {
        Child child(c.args, (dir.path() / "stderr.txt").string());
        std::string all;
        // Takes the output before waiting, since a child blocked on a full pipe would not exit.
        for (std::string line = child.ReadLine(); !line.empty(); line = child.ReadLine()) {
            all += line + "\n";
        }
        const int status = child.Wait();
        EXPECT_EQ(status == 0, c.succeeds) << c.args.front() << " exit " << status;
        EXPECT_EQ(all.find("listening on"), std::string::npos) << c.args.front();
    }
}

}  // namespace
