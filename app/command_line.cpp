/*
 * Turns the program's arguments into an Options value, or into an exit code when the run should
 * end at once. Values with a format of their own (seed, window size, renderer, frame count) are
 * first taken as text, and each option's validator runs the same parser that later converts the
 * text, so a bad value fails inside CLI11 with a usage message. Only after a successful parse are
 * those texts converted and copied into Options. The small text parsers stand alone and answer
 * nullopt instead of throwing.
 */
#include "app/command_line.hpp"

#include <algorithm>

#include <charconv>
#include <ostream>

#include <CLI/CLI.hpp>

namespace app {

std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text) {
    // Splits at the first x of either case. For "450x800" that is index 3, giving "450" and "800".
    // A second x lands in the height part and makes it fail there, as in "450x800x2".
    const auto x = text.find_first_of("xX");
    if (x == std::string::npos) {
        return std::nullopt;
    }
    const auto readSide = [](std::string_view s) -> std::optional<int> {
        int value = 0;
        const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
        // from_chars stops at the first character it can't use and still reports success, so the
        // comparison of end with the end of the text is what rejects "800px". It accepts a minus
        // sign for an int, and value < 1 turns that away together with 0. A number too large for
        // int comes back through ec.
        if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || value < 1 ||
            value > 16384) {
            return std::nullopt;
        }
        return value;
    };
    const std::string_view all(text);
    const auto w = readSide(all.substr(0, x));
    const auto h = readSide(all.substr(x + 1));
    if (!w || !h) {
        return std::nullopt;
    }
    return std::pair{*w, *h};
}

std::optional<std::uint64_t> ParseSeed(const std::string& text) {
    // Digits only: a sign would wrap around in an unsigned conversion.
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // ec covers both text without leading digits and overflow: 18446744073709551615 is read, one
    // more is refused. The end check rejects trailing characters such as in "12a".
    if (text.empty() || text.front() == '-' || text.front() == '+' || ec != std::errc{} ||
        end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Builds on ParseSeed, so the same digits-only rule holds, and then narrows the range. The
// comparison with 2^62 is made while the value is still unsigned; this keeps the cast below within
// the positive range of int64_t.
std::optional<std::int64_t> ParseFrameCount(const std::string& text) {
    const auto value = ParseSeed(text);
    if (!value || *value < 1 || *value > (std::uint64_t{1} << 62)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*value);
}

std::variant<Options, int> ParseCommandLine(int argc, const char* const* argv, std::ostream& out,
                                            std::ostream& err) {
    Options options;
    CLI::App cli{"Wumble: a merge-and-earn idle game.", "wumble"};
    cli.add_flag("--headless", options.headless, "Run the game loop without a window");
    CLI::Option* script =
        cli.add_option(
               "--script", options.script,
               "Run the script console on FILE (- reads standard input); implies --headless")
            ->type_name("FILE|-");
    // needs(script) makes --simulate without --script a usage error, so the rest of the program
    // never sees simulate set on its own.
    cli.add_flag("--simulate", options.simulate,
                 "With --script: keep the store in memory for the run and write it back once "
                 "at the end")
        ->needs(script);
    cli.add_option("--data-dir", options.dataDir,
                   "Folder of the player's data (default $XDG_DATA_HOME/wumble)")
        ->type_name("DIR");
    // Bound as text and not straight to options.seed, so that ParseSeed alone decides what a seed
    // looks like. An empty string after the parse means the option was not given.
    std::string seed;
    cli.add_option("--seed", seed, "Seed of the random generator (0 to 2^64-1)")
        ->type_name("N")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                // A CLI11 validator answers an empty string for a good value; any other string is
                // the error message shown to the user.
                return ParseSeed(value) ? std::string{}
                                        : "expected a whole number from 0 to 2^64-1, got " + value;
            },
            ""));
    std::string windowSize;
    cli.add_option("--window-size", windowSize, "Window size in screen pixels (default 450x800)")
        ->type_name("WxH")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                return ParseWindowSize(value) ? std::string{}
                                              : "expected WxH, e.g. 450x800, got " + value;
            },
            ""));
    std::string renderer;
    cli.add_option("--renderer", renderer,
                   "The window's renderer: auto (gpu where SDL offers acceleration), gpu or "
                   "software (default auto)")
        ->type_name("auto|gpu|software")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                return engine::ParseRendererChoice(value)
                           ? std::string{}
                           : "expected auto, gpu or software, got " + value;
            },
            ""));
    // Makes a validator for a code of minLength to maxLength letters. The lengths are captured by
    // value because the validator runs during the parse, after this call has returned. Only ASCII
    // letters count, whatever the locale, and either case passes unchanged.
    const auto lettersOnly = [](std::size_t minLength, std::size_t maxLength) {
        return CLI::Validator(
            [minLength, maxLength](std::string& value) -> std::string {
                const bool letters = std::all_of(value.begin(), value.end(), [](unsigned char c) {
                    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
                });
                // all_of is true for an empty value, so it is the length test that refuses it.
                if (!letters || value.size() < minLength || value.size() > maxLength) {
                    return "expected " + std::to_string(minLength) + " to " +
                           std::to_string(maxLength) + " letters, got " + value;
                }
                return {};
            },
            "");
    };
    cli.add_option("--country", options.country,
                   "Country code the device reports (default: from the locale, else US)")
        ->type_name("CC")
        ->check(lettersOnly(2, 2));
    cli.add_option("--language", options.language,
                   "Language the device reports (default: from the locale, else en)")
        ->type_name("LANG")
        ->check(lettersOnly(2, 3));
    cli.add_option("--server-host-us", options.serverHostUs,
                   "Game server of the US region (default from server.json, else 127.0.0.1:8443)")
        ->type_name("HOST[:PORT]");
    cli.add_option("--server-host-ap", options.serverHostAp,
                   "Game server of the AP region (default from server.json, else 127.0.0.1:8443)")
        ->type_name("HOST[:PORT]");
    cli.add_option("--ca-file", options.caFile,
                   "Certificate authority to trust for the game server (PEM)")
        ->type_name("PEM");
    cli.add_flag("--allow-loopback-http", options.allowLoopbackHttp,
                 "Allow plain http to a loopback game server (local play)");
    std::string quitAfterFrames;
    cli.add_option("--quit-after-frames", quitAfterFrames,
                   "Run N frames (window or headless), then quit as the quit command does")
        ->type_name("N")
        ->excludes(script)
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                return ParseFrameCount(value)
                           ? std::string{}
                           : "expected a whole number of frames from 1, got " + value;
            },
            ""));
    // The option is kept in a variable so that --import-save can exclude it: one run either
    // exports or imports, and neither goes together with a script.
    CLI::Option* exportSave =
        cli.add_option("--export-save", options.exportSave,
                       "Write the data folder's saved game to FILE (JSON), then quit")
            ->type_name("FILE")
            ->excludes(script);
    cli.add_option("--import-save", options.importSave,
                   "Replace the data folder's saved game by FILE (the previous one is kept as "
                   "a backup in the data folder), then quit")
        ->type_name("FILE")
        ->excludes(script)
        ->excludes(exportSave);
    // CLI11 reports --help by an exception of this type too. cli.exit prints the help or the error
    // to the matching stream and gives the exit code, 0 for help.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e, out, err);
    }
    if (!seed.empty()) {
        options.seed = ParseSeed(seed);
    }
    if (!quitAfterFrames.empty()) {
        options.quitAfterFrames = ParseFrameCount(quitAfterFrames);
    }
    if (!renderer.empty()) {
        // The dereference here and the one for the window size rely on the validators: the same
        // function has already accepted the same text during the parse. Without a validator, a bad
        // value would dereference an empty optional.
        options.renderer = *engine::ParseRendererChoice(renderer);
    }
    if (!windowSize.empty()) {
        const auto size = *ParseWindowSize(windowSize);
        options.windowWidth = size.first;
        options.windowHeight = size.second;
    }
    // Done after the parse so that a script makes the run headless even when --headless is
    // missing.
    if (options.script) {
        options.headless = true;
    }
    return options;
}

}  // namespace app
