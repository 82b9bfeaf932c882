#include "game/debug/debug_module.hpp"

#include <memory>
#include <string>

#include "engine/console/command_registry.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/board/city_manager.hpp"
#include "game/debug/save_transfer.hpp"
#include "game/services/game_context.hpp"

namespace wumble {

namespace {

using engine::console::CommandLine;
using engine::console::Reply;

constexpr const char* kUsage = "usage: save export FILE | save import FILE";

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

    context.commands().Register(
        "save", [&runtime, detached, dataFolder](const CommandLine& line) -> Reply {
            if (line.args.size() < 2 || (line.args[0] != "export" && line.args[0] != "import")) {
                return Reply::Error(kUsage);
            }
            const std::filesystem::path file(std::string(line.RestAfter(1)));
            if (line.args[0] == "export") {
                BoardCity().Save(false);
                const debug::SaveResult result = debug::ExportSave(engine::Prefs(), file);
                if (!result) {
                    return Reply::Error("save export: " + result.error);
                }
                return Reply::Ok({{"keys", result.keys}, {"file", file.string()}});
            }
            if (*detached) {
                return Reply::Error("save import: this run already imported a save");
            }
            std::string why;
            if (!debug::ReadSaveFile(file, &why)) {
                return Reply::Error("save import: " + why);
            }
            runtime.Quit();
            const debug::SaveResult result = debug::ImportSave(engine::Prefs(), file, dataFolder);
            if (!result) {
                return Reply::Error("save import: " + result.error);
            }
            *detached = engine::SetPrefStore(DetachedCopy(debug::ValuesOf(engine::Prefs())));
            return Reply::Ok({{"keys", result.keys}, {"backup", result.backup.string()}});
        });
}

}  // namespace wumble
