/*
 * Runs a command line and turns its output into lines and then into JSON values, in steps a test
 * can also use singly.
 */
#include "tests/support/shell_run.hpp"

#include <sys/wait.h>

#include <cstdio>
#include <sstream>

namespace wumble::test {

ShellRun Shell(const std::string& command) {
    ShellRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return run;
    }
    char buffer[4096];
    for (std::size_t n = 0; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        // Appends by count, so zero bytes in the output are kept.
        run.out.append(buffer, n);
    }
    // Waits for the command to end; reading to the end of output first keeps it from blocking on a
    // full pipe.
    const int status = ::pclose(pipe);
    // "exit 3" gives 3; a shell ended by a signal gives -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\n\nb\n" gives "a", "" and "b": an empty line is kept, and JsonLines would throw on it,
    // but the final line end adds none.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::vector<nlohmann::json> JsonLines(const std::vector<std::string>& lines) {
    std::vector<nlohmann::json> answers;
    answers.reserve(lines.size());
    for (const std::string& line : lines) {
        answers.push_back(nlohmann::json::parse(line));
    }
    return answers;
}

std::vector<nlohmann::json> JsonLines(const std::string& text) {
    return JsonLines(Lines(text));
}

}  // namespace wumble::test
