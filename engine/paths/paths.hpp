#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Where the game keeps its files, and the two ways it writes them privately. The data folder holds
// the player's state (preference store, device id), so it and its files are readable by the
// player's account only (folders 0700, files 0600), as an app's private storage is on a phone.
namespace engine::paths {

// Answers one environment variable, nullopt when it is not set. Injected so tests can choose.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The process environment. "HOME" falls back to the account's password entry when unset.
[[nodiscard]] EnvLookup SystemEnvironment();

struct Folders {
    std::filesystem::path data;
    std::filesystem::path logs;
    std::filesystem::path cache;
};

// A base-folder variable counts only when it is set to an absolute path (relative or empty values
// are ignored, as the XDG rules say). Without a usable HOME the defaults are taken relative to the
// current folder.
//   data:  the --data-dir option when given, else $XDG_DATA_HOME/wumble, else ~/.local/share/wumble
//   logs:  $XDG_STATE_HOME/wumble, else ~/.local/state/wumble
//   cache: $XDG_CACHE_HOME/wumble, else ~/.cache/wumble
[[nodiscard]] std::filesystem::path DataDir(
    const std::optional<std::filesystem::path>& dataDirOption, const EnvLookup& env);
[[nodiscard]] std::filesystem::path LogDir(const EnvLookup& env);
[[nodiscard]] std::filesystem::path CacheDir(const EnvLookup& env);
[[nodiscard]] Folders ResolveFolders(const std::optional<std::filesystem::path>& dataDirOption,
                                     const EnvLookup& env);

// Outcome of a file operation: ok, or why not (a text fit for the log).
struct Result {
    bool ok = true;
    std::string error;
    explicit operator bool() const { return ok; }
};

// Makes `dir` exist as a folder of mode 0700. Missing ancestors are created with 0700 too. An
// existing folder owned by this account gets its mode set to 0700; one owned by another account is
// left alone and reported as an error, as is a path that exists but is not a folder.
Result EnsurePrivateDir(const std::filesystem::path& dir);

// Sets an existing file's mode to 0600 (files that a library created, such as database journals).
Result MakeFilePrivate(const std::filesystem::path& file);

// Replaces `file` with `contents` so that a reader (or a crash at any point) sees either the old
// or the new file whole: the text goes to a temporary file of mode 0600 in the same folder, is
// flushed to the disk, and is renamed over `file`; the folder is flushed after the rename. The
// folder must exist. On failure the old file is untouched and no temporary file is left.
Result WritePrivateFileAtomic(const std::filesystem::path& file, std::string_view contents);

// What ReadRegularFile found at a path.
struct FileRead {
    enum class Status {
        Read,     // `text` holds the whole file
        Missing,  // nothing is there (a dangling link counts as nothing)
        Refused,  // something is there that must not be read (its kind or size); see `error`
        Failed,   // a regular file that could not be opened or read (permissions, I/O); see `error`
    };
    Status status = Status::Missing;
    std::string text;
    std::string error;  // fit for the log
};

// Reads a whole file that the game keeps, refusing anything but a regular file of at most
// `maxBytes`: a folder, a FIFO, a device (a link to /dev/zero), a socket or an oversized file is
// never read. Opening never waits (a FIFO without a writer is refused at once) and never reads
// more than `maxBytes` + 1 bytes, so no entry of a folder can hang or exhaust the game.
[[nodiscard]] FileRead ReadRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

// Whether `file` (following links) is a regular file of at most `maxBytes`, for files that a
// library opens itself; an error text fit for the log when it is not, none when it is or when
// nothing is there (`exists` tells which).
struct FileCheck {
    bool exists = false;
    std::optional<std::string> error;
};
[[nodiscard]] FileCheck CheckRegularFile(const std::filesystem::path& file, std::size_t maxBytes);

}  // namespace engine::paths
