#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace wumble::test {

// What a shell command line wrote to its standard output, and how it ended.
struct ShellRun {
    int status = -1;  // its exit code; -1 when it did not exit normally or could not start
    std::string out;
};

// Runs `command` through the shell, as a tester types it, and collects its standard output.
ShellRun Shell(const std::string& command);

// The lines of `text`, without their line ends.
std::vector<std::string> Lines(const std::string& text);

// The script console's answers: each line read as JSON. A line that is not JSON throws
// nlohmann::json::parse_error, which fails the test that reads it.
std::vector<nlohmann::json> JsonLines(const std::vector<std::string>& lines);
std::vector<nlohmann::json> JsonLines(const std::string& text);

}  // namespace wumble::test
