/*
 * Works out where data, logs and cache live, and handles the files there with private modes.
 * Folder lookups take the environment as a function, so they depend only on what is passed in.
 * Files are replaced through a temporary sibling and a rename, and read only when they are regular
 * files within a size limit. Failures come back as values carrying a message that names the path,
 * not as error codes left in errno.
 */
#include "engine/paths/paths.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace engine::paths {
namespace {

constexpr mode_t kPrivateDirMode = 0700;
constexpr mode_t kPrivateFileMode = 0600;

// The error number is a parameter because cleanup calls such as close and unlink can overwrite
// errno before the message is built.
std::string Errno(std::string_view what, const std::filesystem::path& path, int error) {
    std::string text(what);
    text += " ";
    text += path.string();
    text += ": ";
    text += std::strerror(error);
    return text;
}

Result Fail(std::string error) {
    return Result{false, std::move(error)};
}

// Unset, empty and relative values all count as absent, so a relative setting cannot make the
// folder depend on the working directory.
std::optional<std::filesystem::path> AbsoluteVariable(const EnvLookup& env, std::string_view name) {
    auto value = env(name);
    if (!value || value->empty()) {
        return std::nullopt;
    }
    std::filesystem::path path(*value);
    if (!path.is_absolute()) {
        return std::nullopt;
    }
    return path;
}

std::filesystem::path Home(const EnvLookup& env) {
    if (auto home = AbsoluteVariable(env, "HOME")) {
        return *home;
    }
    return {};
}

// With the variable set to /data the result is /data/wumble. Without it, a home of /home/u and a
// fallback of .cache give /home/u/.cache/wumble.
std::filesystem::path BaseFolder(const EnvLookup& env, std::string_view variable,
                                 const std::filesystem::path& fallbackUnderHome) {
    if (auto base = AbsoluteVariable(env, variable)) {
        return *base / "wumble";
    }
    return Home(env) / fallbackUnderHome / "wumble";
}

// Writes all of `data`, retrying short writes and interruptions.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // Drops what was written: if 4 of 10 bytes went out, the next call starts at the fifth.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// What kind of entry a mode names, for messages.
std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) {
        return "a folder";
    }
    if (S_ISFIFO(mode)) {
        return "a FIFO";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    return "not a regular file";
}

std::string TooLarge(const std::filesystem::path& file, std::uint64_t size, std::size_t maxBytes) {
    return file.string() + " holds " + std::to_string(size) + " bytes, more than the " +
           std::to_string(maxBytes) + " it may";
}

}  // namespace

// HOME falls back to the password database entry of the effective user, but only when it is unset;
// a HOME set to an empty text is returned as it is.
EnvLookup SystemEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        const std::string key(name);
        if (const char* value = std::getenv(key.c_str())) {
            return std::string(value);
        }
        if (key == "HOME") {
            // The strings in the entry point into this buffer, so the folder is copied out before
            // the buffer is freed.
            std::vector<char> buffer(16384);
            passwd entry{};
            passwd* found = nullptr;
            if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
                found != nullptr && found->pw_dir != nullptr) {
                return std::string(found->pw_dir);
            }
        }
        return std::nullopt;
    };
}

std::filesystem::path DataDir(const std::optional<std::filesystem::path>& dataDirOption,
                              const EnvLookup& env) {
    // An explicit option is used exactly as given: nothing is appended, and it may be relative.
    if (dataDirOption && !dataDirOption->empty()) {
        return *dataDirOption;
    }
    return BaseFolder(env, "XDG_DATA_HOME", std::filesystem::path(".local") / "share");
}

std::filesystem::path LogDir(const EnvLookup& env) {
    return BaseFolder(env, "XDG_STATE_HOME", std::filesystem::path(".local") / "state");
}

std::filesystem::path CacheDir(const EnvLookup& env) {
    return BaseFolder(env, "XDG_CACHE_HOME", ".cache");
}

// The option moves only the data folder; logs and cache still follow the environment.
Folders ResolveFolders(const std::optional<std::filesystem::path>& dataDirOption,
                       const EnvLookup& env) {
    return Folders{DataDir(dataDirOption, env), LogDir(env), CacheDir(env)};
}

// Creates the folder if needed, then checks that it is a folder owned by the effective user and
// gives it mode 0700. Ancestors that already exist keep their modes.
Result EnsurePrivateDir(const std::filesystem::path& dir) {
    if (dir.empty()) {
        return Fail("no folder given");
    }
    // Create from the outermost missing ancestor inwards, each new folder private.
    std::vector<std::filesystem::path> missing;
    // Walks up until something exists. For /a/b/c with only /a present it collects /a/b/c and
    // /a/b, and the loop below creates them in reverse. A relative path ends when its parent is
    // empty, an absolute one at the root, which is its own parent.
    for (std::filesystem::path p = dir; !p.empty(); p = p.parent_path()) {
        struct stat st {};
        if (::stat(p.c_str(), &st) == 0) {
            break;
        }
        missing.push_back(p);
        if (p == p.parent_path()) {
            break;
        }
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        // EEXIST is accepted since another process may have made the folder since the walk; the
        // checks below still judge the final one.
        if (::mkdir(it->c_str(), kPrivateDirMode) != 0 && errno != EEXIST) {
            return Fail(Errno("cannot create folder", *it, errno));
        }
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0) {
        return Fail(Errno("cannot read folder", dir, errno));
    }
    if (!S_ISDIR(st.st_mode)) {
        return Fail(dir.string() + " exists and is not a folder");
    }
    if (st.st_uid != ::geteuid()) {
        return Fail(dir.string() + " belongs to another user");
    }
    // The mask includes the setuid, setgid and sticky bits, so 02700 also counts as different. A
    // folder already at 0700 is left untouched.
    if ((st.st_mode & 07777) != kPrivateDirMode && ::chmod(dir.c_str(), kPrivateDirMode) != 0) {
        return Fail(Errno("cannot make folder private", dir, errno));
    }
    return {};
}

Result MakeFilePrivate(const std::filesystem::path& file) {
    if (::chmod(file.c_str(), kPrivateFileMode) != 0) {
        return Fail(Errno("cannot make file private", file, errno));
    }
    return {};
}

// Replaces the file in one step: the contents are written to a temporary file, flushed and closed,
// and only then renamed over the target. A reader opening the target sees the old contents or the
// new, never a part. Failures up to and including the rename remove the temporary file and leave
// the target as it was.
Result WritePrivateFileAtomic(const std::filesystem::path& file, std::string_view contents) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    // The temporary file sits in the target's folder because rename cannot cross file systems.
    // Process id and counter keep names apart between processes and threads, as in
    // ".save.json.tmp-4121-0".
    const std::filesystem::path temp =
        folder / ("." + file.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-" +
                  std::to_string(counter.fetch_add(1)));
    // O_EXCL makes the open fail if the name is already taken, so an existing file is never
    // written into.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          kPrivateFileMode);
    if (fd < 0) {
        return Fail(Errno("cannot create", temp, errno));
    }
    auto abandon = [&](std::string_view what) {
        // Saved first, since close and unlink may change errno.
        const int error = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Fail(Errno(what, file, error));
    };
    // The umask may have narrowed the mode further, never widened it; make it exactly 0600.
    if (::fchmod(fd, kPrivateFileMode) != 0) {
        return abandon("cannot make private");
    }
    if (!WriteAll(fd, contents)) {
        return abandon("cannot write");
    }
    // The data must be on disk before the rename, or a crash could leave the new name pointing at
    // incomplete contents.
    if (::fsync(fd) != 0) {
        return abandon("cannot flush");
    }
    // Close can report a delayed write error. The abandon helper is not used here because it would
    // close the descriptor a second time.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Fail(Errno("cannot close", file, error));
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        return Fail(Errno("cannot replace", file, error));
    }
    // Flush the folder so the rename itself survives a power loss.
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // By now the file has been replaced, so failing to open or flush the folder does not turn the
    // result into a failure.
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return {};
}

// A missing file returns the default result with no error text. Type and size are checked on the
// open descriptor, so they describe the very file that is read, even if the path is replaced
// meanwhile.
FileRead ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
    FileRead read;
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it is refused below.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) {
            return read;
        }
        read.status = FileRead::Status::Failed;
        read.error = Errno("cannot open", file, errno);
        return read;
    }
    // Refused is assumed from here on; system call errors change it to Failed, and a complete read
    // within the limit to Read.
    read.status = FileRead::Status::Refused;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        read.status = FileRead::Status::Failed;
        read.error = Errno("cannot inspect", file, errno);
    } else if (!S_ISREG(st.st_mode)) {
        read.error = file.string() + " is " + KindOf(st.st_mode) + ", not a regular file";
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        read.error = TooLarge(file, static_cast<std::uint64_t>(st.st_size), maxBytes);
    } else {
        // The size may change under us: read at most one byte beyond the limit to notice.
        std::string text;
        char buffer[16384];
        while (text.size() <= maxBytes) {
            // With a limit of 10, at most 11 bytes are asked for: getting the eleventh proves the
            // file is too large, while exactly 10 is accepted.
            const std::size_t want = std::min(sizeof buffer, maxBytes + 1 - text.size());
            const ssize_t n = ::read(fd, buffer, want);
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                read.status = FileRead::Status::Failed;
                read.error = Errno("cannot read", file, errno);
                break;
            }
            if (n == 0) {
                break;
            }
            text.append(buffer, static_cast<std::size_t>(n));
        }
        // An empty error means the loop ended at the end of the file or past the limit, not on a
        // failed read.
        if (read.error.empty()) {
            if (text.size() > maxBytes) {
                read.error = TooLarge(file, text.size(), maxBytes);
            } else {
                read.status = FileRead::Status::Read;
                read.text = std::move(text);
            }
        }
    }
    ::close(fd);
    return read;
}

// Looks at type and size without opening the file, so it does not show that the file can be read,
// and the answer may be outdated by the time it is used.
FileCheck CheckRegularFile(const std::filesystem::path& file, std::size_t maxBytes) {
    FileCheck check;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        // Any error but ENOENT is reported as existing with an error, so a path that cannot be
        // inspected is not mistaken for a missing file.
        if (errno != ENOENT) {
            check.exists = true;
            check.error = Errno("cannot inspect", file, errno);
        }
        return check;
    }
    check.exists = true;
    if (!S_ISREG(st.st_mode)) {
        check.error = file.string() + " is " + KindOf(st.st_mode) + ", not a regular file";
    } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
        check.error = TooLarge(file, static_cast<std::uint64_t>(st.st_size), maxBytes);
    }
    return check;
}

}  // namespace engine::paths
