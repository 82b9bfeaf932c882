// The game's registry over one damaged table: the first byte of the input chooses the table, the
// rest replaces its text, the shipped tables stand for the others. The registry either loads or
// names, for every failure, the table, a line within the text and the reason: what the start
// prints before it stops.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/resources/resources.hpp"
#include "game/data/static_data_manager.hpp"

namespace {

// New tables go at the end: the corpus chooses its table by index.
constexpr std::array<std::string_view, 9> kTables = {
    wumble::WumbleStaticDataManager::kAchievement, wumble::WumbleStaticDataManager::kBuilding,
    wumble::WumbleStaticDataManager::kTask,        wumble::WumbleStaticDataManager::kMystery,
    wumble::WumbleStaticDataManager::kLanguage,    wumble::WumbleStaticDataManager::kCountry,
    wumble::WumbleStaticDataManager::kBuff,        wumble::WumbleStaticDataManager::kABTest,
    wumble::WumbleStaticDataManager::kQuest,
};

std::size_t LineCount(std::string_view text) {
    std::size_t lines = 1;
    for (const char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view table = kTables[data[0] % kTables.size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    engine::Resources& resources = engine::Resources::Instance();
    resources.ClearOverrides();
    resources.OverrideText("CSV/" + std::string(table), std::string(text));

    wumble::WumbleStaticDataManager registry;
    registry.Init();
    for (const wumble::TableLoadError& failure : registry.LoadFailures()) {
        const bool damagedTable = failure.table == "CSV/" + std::string(table);
        if (failure.table.empty() || failure.reason.empty() || failure.line < 0 ||
            (damagedTable && static_cast<std::size_t>(failure.line) > LineCount(text) + 1)) {
            // The start names the table, the line (one past the last for a row that is
            // missing) and the reason.
            __builtin_trap();
        }
    }
    return 0;
}
