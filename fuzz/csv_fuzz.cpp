// The table reader: any text either parses or names the line and the reason, and a parsed table
// maps onto every record type of the game without a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/data/csv.hpp"
#include "game/data/data_parser.hpp"
#include "game/data/static_data.hpp"

namespace {

template <class T>
void MapInto(const wumble::CSV::Content& content) {
    wumble::StaticTable<T> table;
    const auto error = wumble::DataParser::Map<T>(content, table, [](std::int32_t) {});
    if (error && (error->line < 1 || error->reason.empty())) {
        __builtin_trap();  // a mapping fault must name its line and reason
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const wumble::CSV::ParseResult result = wumble::CSV::Parse(text);
    if (!result.content) {
        if (!result.error || result.error->reason.empty()) {
            __builtin_trap();  // a refused table always says why
        }
        return 0;
    }
    const wumble::CSV::Content& content = *result.content;
    for (const auto& row : content.rows) {
        if (row.Count() > content.types.size()) {
            __builtin_trap();  // rows never hold more cells than the type row names
        }
    }
    MapInto<wumble::BuildingSData>(content);
    MapInto<wumble::MysteryRewardSData>(content);
    MapInto<wumble::AchievementSData>(content);
    MapInto<wumble::TaskSData>(content);
    MapInto<wumble::LanguageSData>(content);
    MapInto<wumble::LocalLanguageConfigSData>(content);
    return 0;
}
