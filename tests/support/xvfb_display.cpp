/*
 * Runs Xvfb as a child process and points DISPLAY at it for as long as the object lives. Start
 * looks the program up on PATH, forks, and reads the chosen display number back through a pipe;
 * only then does it save the old DISPLAY and set the new one. The destructor undoes this in
 * reverse. DISPLAY belongs to the whole process, so objects whose lives overlap must end in
 * reverse order of their start.
 */
#include "tests/support/xvfb_display.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace wumble::test {

namespace {

std::optional<std::filesystem::path> FindOnPath(std::string_view program) {
    const char* path = std::getenv("PATH");
    std::string_view rest = path != nullptr ? path : "/usr/bin:/bin";
    while (!rest.empty()) {
        // With "/opt/bin:/usr/bin" the first pass tries /opt/bin/Xvfb and leaves "/usr/bin"; the
        // second finds no colon, takes all that is left and empties `rest`, which ends the loop.
        const auto colon = rest.find(':');
        const std::filesystem::path candidate =
            std::filesystem::path(rest.substr(0, colon)) / program;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<XvfbDisplay> XvfbDisplay::Start(std::string* why) {
    const auto fail = [why](std::string reason) -> std::unique_ptr<XvfbDisplay> {
        if (why != nullptr) {
            *why = std::move(reason);
        }
        return nullptr;
    };
    const auto xvfb = FindOnPath("Xvfb");
    if (!xvfb) {
        return fail("Xvfb is not installed (the Debian package xvfb; scripts/setup installs it)");
    }
    int fds[2];
    if (::pipe(fds) != 0) {
        return fail("no pipe for Xvfb's display number");
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return fail("cannot start Xvfb");
    }
    if (pid == 0) {
        // The server writes the display number it chose to descriptor 3; its own output goes
        // nowhere.
        ::dup2(fds[1], 3);
        const int devnull = ::open("/dev/null", O_RDWR);
        if (devnull >= 0) {
            ::dup2(devnull, 0);
            ::dup2(devnull, 1);
            ::dup2(devnull, 2);
        }
        ::execl(xvfb->c_str(), "Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24",
                "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::unique_ptr<XvfbDisplay> display(new XvfbDisplay());
    // Stored before anything can fail, so that each later return also stops and reaps the child.
    display->pid_ = pid;
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    // The ten seconds apply to each wait, not to the whole start. The parent's write end is closed
    // by now, so a child that exits early gives end of file here instead of a full wait.
    while (::poll(&wait, 1, 10000) > 0) {
        char buffer[16];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        number.append(buffer, static_cast<std::size_t>(n));
        if (number.find('\n') != std::string::npos) {
            break;
        }
    }
    ::close(fds[0]);
    // "99\n" becomes "99", and the name ":99".
    while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) {
        number.pop_back();
    }
    if (number.empty()) {
        return fail("Xvfb did not come up");  // the destructor stops what was started
    }
    display->name_ = ":" + number;
    if (const char* previous = std::getenv("DISPLAY")) {
        display->previousDisplay_ = previous;
    }
    ::setenv("DISPLAY", display->name_.c_str(), 1);
    return display;
}

XvfbDisplay::~XvfbDisplay() {
    // An empty name means Start failed before it touched DISPLAY, so there is nothing to restore.
    if (!name_.empty()) {
        if (previousDisplay_) {
            ::setenv("DISPLAY", previousDisplay_->c_str(), 1);
        } else {
            ::unsetenv("DISPLAY");
        }
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
}

}  // namespace wumble::test
