// The resource information reader (a server's answer, a stored answer): any text reads as a
// record or as none for a stated reason; a record read once is stored as a text that reads back
// as the same record, without a problem; the look-ups answer from any record without harm.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/prefs/memory_pref_store.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/net/resource_info.hpp"
#include "game/net/resources_helper.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool storeReady = [] {
        (void)engine::SetPrefStore(std::make_unique<engine::MemoryPrefStore>());
        return true;
    }();
    (void)storeReady;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto info = wumble::ReadResourceInfoData(text, &problem);
    if (!info) {
        if (problem.empty()) {
            __builtin_trap();  // a refused text is refused for a stated reason
        }
        return 0;
    }
    const std::string stored = wumble::StoredResourceInfoText(*info);
    std::string again;
    const auto reread = wumble::ReadResourceInfoData(stored, &again);
    if (!reread || !again.empty() || wumble::StoredResourceInfoText(*reread) != stored) {
        __builtin_trap();  // what the game stores it reads back unchanged
    }

    engine::Prefs().SetString(wumble::ResourcesHelper::RESOURCE_INFO_DATA, stored);
    const wumble::ResourceInfoData* held = wumble::ResourcesHelper::resourceInfoData();
    if (held == nullptr) {
        __builtin_trap();  // a stored record serves the look-ups
    }
    if (held->resources && held->resources->fragments) {
        std::set<std::int32_t> seenTypes;
        for (const auto& group : *held->resources->fragments) {
            const bool first = seenTypes.insert(group.type).second;
            for (const auto& link : group.links) {
                if (first && !wumble::ResourcesHelper::GetFragmentResource(group.type, link.name)) {
                    __builtin_trap();  // the first group of a type is always searched
                }
                const auto spin =
                    wumble::ResourcesHelper::GetSpinPuzzleResource(group.type, link.name);
                if (!spin || spin->puzzleType % 10 != group.type % 10 ||
                    spin->puzzleType < group.type) {
                    __builtin_trap();  // the highest type of the same last digit wins
                }
            }
        }
    }
    if (held->resources && held->resources->assets) {
        for (const auto& asset : *held->resources->assets) {
            (void)wumble::ResourcesHelper::GetAssetsResource(asset.name, asset.language);
        }
    }
    return 0;
}
