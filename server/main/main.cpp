// wumble-server: the game's own server. Prints one line with the address and port when it is
// ready; logs go to standard error. Ends on SIGINT or SIGTERM.
#include <malloc.h>
#include <pthread.h>
#include <sys/resource.h>
#include <CLI/CLI.hpp>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "engine/log/log.hpp"
#include "server/core/game_server.hpp"

namespace {

// Picks the data folder for when --data-dir is empty, trying XDG_DATA_HOME, then HOME. With
// XDG_DATA_HOME=/srv/data the result is /srv/data/wumble-server; with that unset or relative and
// HOME=/home/u it is /home/u/.local/share/wumble-server. The path is only composed here, nothing
// is created.
std::filesystem::path DefaultDataDir() {
    // Only an absolute XDG_DATA_HOME counts, as the XDG rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return std::filesystem::path(xdg) / "wumble-server";
    }
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
        return std::filesystem::path(home) / ".local/share/wumble-server";
    }
    // Neither variable was usable. This path is relative, so the folder depends on the directory
    // the process is started in.
    return std::filesystem::path("wumble-server-data");
}

// Each connection takes a file descriptor; the soft limit (often 1024) is raised as far as the
// hard one allows. A hard limit below what the settings need is only reported.
void RaiseFileLimit(std::size_t connections) {
    constexpr rlim_t kSpare = 64;  // the store, the log, the listening socket
    rlimit limit{};
    // Without a known limit there is nothing to compare with, so startup goes on with the limit as
    // it is.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return;
    }
    const rlim_t wanted = static_cast<rlim_t>(connections) + kSpare;
    if (limit.rlim_cur < wanted) {
        // The soft limit may not go above the hard one, so the wish is capped. For 1000
        // connections 1064 descriptors are wanted: a hard limit of 4096 gives 1064, one of 1050
        // gives 1050 and the warning below.
        limit.rlim_cur =
            limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    if (limit.rlim_cur < wanted) {
        engine::log::Warn("wumble-server: at most " + std::to_string(limit.rlim_cur) +
                          " open files; fewer than " + std::to_string(connections) +
                          " connections can be served");
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Signals are taken by sigwait below; every thread started later inherits the mask.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // This has to come before anything starts a thread. While blocked, a SIGINT that arrives
    // during startup stays pending until sigwait takes it; unblocked, its default action would end
    // the process without Stop().
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    CLI::App app{
        "wumble-server: the game server (HTTPS, JSON envelopes, SQLite or PostgreSQL store)"};
    server::ServerOptions options;
    std::string dataDir;
    std::string cert;
    std::string key;
    std::string fault;
    // The options hold durations while the command line takes whole milliseconds. Each such local
    // starts from the default already in the options, so an omitted flag writes the same value
    // back after parsing.
    int holdMs = static_cast<int>(options.faultHold.count());
    bool verbose = false;
    auto requestMs = static_cast<int>(options.limits.requestTimeout.count());
    auto idleMs = static_cast<int>(options.limits.idleTimeout.count());
    // Options are bound by reference: parsing writes straight into `options` and the locals around
    // it, which therefore have to outlive CLI11_PARSE. A value outside its Range fails the parse,
    // as 65536 does here. capture_default_str puts the value held at this moment into the help
    // text.
    app.add_option("--port", options.port, "Port to listen on; 0 picks a free one")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    app.add_option("--listen", options.listen, "Address to listen on (default 127.0.0.1)");
    app.add_option("--data-dir", dataDir,
                   "Data folder: store and certificate (default $XDG_DATA_HOME/wumble-server)");
    app.add_option("--db", options.database,
                   "Store: a postgresql:// URL shared by several servers (default: the SQLite "
                   "file in the data folder)");
    app.add_option("--db-connections", options.storeConnections,
                   "Connections to the --db database at most (default: one per serving thread)")
        ->check(CLI::Range(1u, 1024u));
    app.add_option("--cert", cert, "Certificate file (PEM) instead of the self-signed one");
    app.add_option("--key", key, "Private key file (PEM) of --cert");
    app.add_option("--fault", fault,
                   "Inject a fault for tests: 500, timeout, slow, garbage or every-N:MODE");
    app.add_option("--fault-hold-ms", holdMs, "How long the timeout fault holds a request")
        ->check(CLI::Range(1, 120000));
    app.add_option("--threads", options.threads,
                   "Threads serving all connections (default: one per hardware thread)")
        ->check(CLI::Range(1u, 1024u));
    app.add_option("--max-connections", options.limits.maxConnections,
                   "Open connections at most; more are closed at once")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{1000000}));
    // The limit can be set from 1024 bytes to 1 << 24, which is 16777216 bytes or 16 MiB.
    app.add_option("--max-header-bytes", options.limits.maxHeaderBytes,
                   "Request line and headers at most; more is answered 431")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1024}, std::size_t{1} << 24));
    // The upper bound, 1 << 30, is 1 GiB.
    app.add_option("--max-body-bytes", options.limits.maxBodyBytes,
                   "Request body at most, sized or chunked; more is answered 413")
        ->capture_default_str()
        ->check(CLI::Range(std::size_t{1}, std::size_t{1} << 30));
    app.add_option("--request-timeout-ms", requestMs,
                   "Time for a request to arrive whole, and for its answer to be sent")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600000));
    app.add_option("--idle-timeout-ms", idleMs,
                   "Time a kept-alive connection may wait for its next request")
        ->capture_default_str()
        ->check(CLI::Range(1, 3600000));
    app.add_flag("--verbose", verbose, "Log every request (method, path, status)");
    std::string remoteConfig;
    app.add_option("--remote-config", remoteConfig,
                   "JSON object served as the game's remote configuration (default: empty)");
    app.add_option("--bonus-value", options.api.bonusValue,
                   "bonus_value of the bonus configuration")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1.0e6));
    app.add_option("--bonus-cash", options.api.bonusCash, "bonus_cash of the bonus configuration")
        ->capture_default_str()
        ->check(CLI::Range(0.0, 1.0e6));
    std::string contentDir;
    app.add_option("--content-dir", contentDir,
                   "Remote pictures: a folder with resources.json and pictures/ (default: the "
                   "build's baked content)");
    app.add_option("--content-url", options.contentUrl,
                   "Address put before each picture's file name in the resource information "
                   "(default: this server's /wumble/pictures/)");
    // This macro returns from main by itself after --help or a bad argument, so the code below
    // runs only with options that parsed and passed their range checks.
    CLI11_PARSE(app, argc, argv);
    options.contentDir = contentDir;

    // Logging is set up before RaiseFileLimit and the server, which report through it.
    engine::log::ConfigureStderrLog();
    engine::log::SetSinkLevel(verbose ? engine::log::Level::Debug : engine::log::Level::Info);

    // A setting that parses but makes no sense ends with exit code 2 and a line on standard error;
    // a server that cannot be created or started ends with 1 further down. An omitted --fault
    // leaves the plan in the options untouched.
    if (!fault.empty()) {
        const auto plan = server::ParseFaultPlan(fault);
        if (!plan) {
            std::cerr << "wumble-server: unknown fault mode: " << fault << "\n";
            return 2;
        }
        options.fault = *plan;
    }
    if (!remoteConfig.empty()) {
        std::string error;
        auto document = server::LoadRemoteConfigDocument(remoteConfig, error);
        if (!document) {
            std::cerr << "wumble-server: " << error << "\n";
            return 2;
        }
        options.api.remoteConfig = std::move(*document);
    }
    options.faultHold = std::chrono::milliseconds(holdMs);
    options.logRequests = verbose;
    options.limits.requestTimeout = std::chrono::milliseconds(requestMs);
    options.limits.idleTimeout = std::chrono::milliseconds(idleMs);
    // Needs the final --max-connections, so it follows the parsing, and it comes before the server
    // opens its first socket.
    RaiseFileLimit(options.limits.maxConnections);
    // Request bodies up to the body limit are served from their own mappings, unmapped when the
    // request ends, so that a burst of large requests gives its memory back. A fixed threshold
    // also keeps the allocator from raising it after the first such free.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    options.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
    options.certFile = cert;
    options.keyFile = key;

    // The address is compared as text and not resolved, so just these three spellings go without
    // the warning.
    if (options.listen != "127.0.0.1" && options.listen != "::1" && options.listen != "localhost") {
        engine::log::Warn("wumble-server: listening on " + options.listen +
                          ", reachable beyond this machine");
    }

    std::string error;
    // The options are moved away here; later lines ask the server itself for its address, port and
    // certificate. That is also the way to learn the port that was picked for --port 0.
    auto gameServer = server::GameServer::Create(std::move(options), error);
    if (!gameServer || !gameServer->Start(error)) {
        engine::log::Error("wumble-server: " + error);
        return 1;
    }
    const std::string& address = gameServer->ListenAddress();
    const std::string host = address.find(':') != std::string::npos ? "[" + address + "]" : address;
    std::printf("wumble-server listening on https://%s:%d/ certificate %s\n", host.c_str(),
                gameServer->Port(), gameServer->CertificateFile().c_str());
    // Standard output is buffered in blocks when it is a pipe, and main sleeps next. Without the
    // flush, a program waiting for this line would not see it.
    std::fflush(stdout);

    int received = 0;
    // The main thread sleeps here while the server works on other threads. Both signals lead to
    // the same shutdown, so `received` is not looked at.
    sigwait(&signals, &received);
    engine::log::Info("wumble-server: stopping");
    // The signals are still blocked, so a second Ctrl-C does not cut the shutdown short.
    gameServer->Stop();
    return 0;
}
