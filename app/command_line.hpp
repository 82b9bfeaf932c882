#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <variant>

#include "engine/render/frame_renderer.hpp"

namespace app {

// What the `wumble` command line asks for.
struct Options {
    bool headless = false;
    // The script console's input: a file, or "-" for standard input. A script implies headless
    // and the virtual clock.
    std::optional<std::string> script;
    // With a script: the data folder's store is read into memory, never written while the run
    // lasts and written back once when it ends (balance runs and bots, not bound by commits).
    bool simulate = false;
    std::optional<std::filesystem::path> dataDir;
    std::optional<std::uint64_t> seed;
    int windowWidth = 450;
    int windowHeight = 800;
    // The window's renderer: "auto" (the GPU path where SDL offers an accelerated renderer),
    // "gpu" or "software".
    engine::RendererChoice renderer = engine::RendererChoice::Auto;
    // The country and language the desktop reports in place of the locale's.
    std::optional<std::string> country;
    std::optional<std::string> language;
    // The game server: the hosts of the two regions ("HOST[:PORT]"), the certificate authority to
    // trust, and plain http to a loopback host for local play.
    std::optional<std::string> serverHostUs;
    std::optional<std::string> serverHostAp;
    std::optional<std::string> caFile;
    bool allowLoopbackHttp = false;
    // The window or headless loop quits as `quit` does after this many frames (testers time
    // start-up and smoke-test a window with it). Not with a script, whose end is its own.
    std::optional<std::int64_t> quitAfterFrames;
    // Instead of playing: write the data folder's store to a save document, or replace the store
    // by one (see game/debug/save_transfer.hpp). The run ends after it: 0 when done, 1 when not.
    std::optional<std::filesystem::path> exportSave;
    std::optional<std::filesystem::path> importSave;
};

// Reads "WxH" (two whole numbers from 1 to 16384). Nothing for any other text.
[[nodiscard]] std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text);

// Reads a seed: the digits of a whole number from 0 to 2^64-1. Nothing for any other text.
[[nodiscard]] std::optional<std::uint64_t> ParseSeed(const std::string& text);

// Reads a frame count: the digits of a whole number from 1 to 2^62. Nothing for any other text.
[[nodiscard]] std::optional<std::int64_t> ParseFrameCount(const std::string& text);

// Parses the command line. Answers the options, or the exit code to end with at once (0 after
// --help, non-zero after a usage error) once the help or the error has been written to `out` or
// `err`.
[[nodiscard]] std::variant<Options, int> ParseCommandLine(int argc, const char* const* argv,
                                                          std::ostream& out, std::ostream& err);

}  // namespace app
