/*
 * Registers two console commands: one has the bot play or write its log, the other exports the
 * game's save to a file or imports one. The bot lives as long as its command's handler, so its
 * minutes and counts add up over several plays. An import ends the running game and then swaps the
 * preference store, so its steps must keep their order.
 */
#include "game/debug/debug_module.hpp"

#include <charconv>
#include <memory>
#include <string>

#include "engine/console/command_registry.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/board/city_manager.hpp"
#include "game/debug/bot.hpp"
#include "game/debug/save_transfer.hpp"
#include "game/services/game_context.hpp"

namespace wumble {

namespace {

using engine::console::CommandLine;
using engine::console::Reply;

constexpr const char* kUsage = "usage: save export FILE | save import FILE";
constexpr const char* kBotUsage = "usage: bot play SECONDS [SETTING=VALUE ...] | bot log FILE";
// The longest play one command takes: a week of game time.
constexpr double kMaxBotSeconds = 7.0 * 86'400.0;

// `log` is matched first and only with a file; without one it falls through to the usage reply.
Reply BotCommand(debug::Bot& bot, const CommandLine& line) {
    if (line.args.size() >= 2 && line.args[0] == "log") {
        const std::filesystem::path file(std::string(line.RestAfter(1)));
        std::string why;
        if (!bot.WriteLog(file, why)) {
            return Reply::Error("bot log: " + why);
        }
        return Reply::Ok({{"lines", bot.minutes().size()}, {"file", file.string()}});
    }
    if (line.args.size() < 2 || line.args[0] != "play") {
        return Reply::Error(kBotUsage);
    }
    double seconds = 0.0;
    const std::string_view text = line.args[1];
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // Written as `!(seconds > 0.0)` so that a NaN, which from_chars accepts, is refused as well;
    // infinity fails the upper bound. The 604800 in the message is kMaxBotSeconds written out, so
    // the two must change together.
    if (ec != std::errc{} || ptr != text.data() + text.size() || !(seconds > 0.0) ||
        seconds > kMaxBotSeconds) {
        return Reply::Error("bot play: not a number of seconds above 0 and at most 604800: " +
                            std::string(text));
    }
    // Settings start from the defaults on each play. Words apply in order, so "act=1 act=2" plays
    // with 2, and one bad word ends the command before anything is played.
    debug::BotSettings settings;
    for (std::size_t i = 2; i < line.args.size(); ++i) {
        if (auto why = debug::ApplySetting(settings, line.args[i])) {
            return Reply::Error("bot play: " + *why);
        }
    }
    return Reply::Ok(bot.Play(seconds, settings));
}

// The imported values for the rest of the run, held in memory: the ending game's writes land
// here and are dropped with it.
std::unique_ptr<engine::PrefStore> DetachedCopy(const debug::SaveValues& values) {
    auto copy = std::make_unique<engine::MemoryPrefStore>();
    for (const auto& [key, value] : values) {
        copy->Set(key, value);
    }
    return copy;
}

}  // namespace

void InstallDebug(GameContext& context) {
    // The store the import detached, closed when the run's context ends.
    auto detached = std::make_shared<std::unique_ptr<engine::PrefStore>>();
    context.OnShutdown([detached] { detached->reset(); });
    engine::Runtime& runtime = context.runtime();
    const std::filesystem::path dataFolder = context.launch().dataFolder;

    auto bot = std::make_shared<debug::Bot>(runtime, context.commands());
    context.commands().Register(
        "bot", [bot](const CommandLine& line) -> Reply { return BotCommand(*bot, line); });

    context.commands().Register(
        "save", [&runtime, detached, dataFolder](const CommandLine& line) -> Reply {
            if (line.args.size() < 2 || (line.args[0] != "export" && line.args[0] != "import")) {
                return Reply::Error(kUsage);
            }
            const std::filesystem::path file(std::string(line.RestAfter(1)));
            if (line.args[0] == "export") {
                // Has to come before ExportSave reads the store, or the file would lack what this
                // save writes.
                BoardCity().Save(false);
                const debug::SaveResult result = debug::ExportSave(engine::Prefs(), file);
                if (!result) {
                    return Reply::Error("save export: " + result.error);
                }
                return Reply::Ok({{"keys", result.keys}, {"file", file.string()}});
            }
            // Filled only by the import's last step. From then on engine::Prefs() is the copy in
            // memory, so a second import would be lost with the run.
            if (*detached) {
                return Reply::Error("save import: this run already imported a save");
            }
            std::string why;
            // A trial read whose values are dropped: a file that cannot be read is refused here,
            // while the game still runs.
            if (!debug::ReadSaveFile(file, &why)) {
                return Reply::Error("save import: " + why);
            }
            runtime.Quit();
            const debug::SaveResult result = debug::ImportSave(engine::Prefs(), file, dataFolder);
            // On failure the store is not swapped. On success the copy is built from the real
            // store before SetPrefStore replaces it, and `detached` keeps the store handed back
            // until shutdown.
            if (!result) {
                return Reply::Error("save import: " + result.error);
            }
            *detached = engine::SetPrefStore(DetachedCopy(debug::ValuesOf(engine::Prefs())));
            return Reply::Ok({{"keys", result.keys}, {"backup", result.backup.string()}});
        });
}

}  // namespace wumble
