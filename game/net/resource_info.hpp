#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.hpp"
#include "game/net/net_request.hpp"

namespace wumble {

// The body of the resource information request: which bonus-center content the game asks for.
struct ResourceRequest : NetRequest {
    std::string name = "bonus_center";
    std::int32_t version = 0;
    bool latest = false;
};
WUMBLE_NET_REQUEST(ResourceRequest, name, version, latest)

// One remote picture. `puzzleType` and `puzzleName` are never sent by the server: a look-up
// (ResourcesHelper::GetSpinPuzzleResource) writes its group's type and name into them.
struct ResourceData {
    std::string name;
    std::string url;
    std::string language;
    std::int32_t type = 0;
    std::int32_t puzzleType = 0;
    std::string puzzleName;
};
WUMBLE_RECORD(ResourceData, name, url, language, type, puzzleType, puzzleName)

// The pictures of one prize type: its "prize_img", "fragment_img" and "bubble_img" links.
struct FragmentResourcesData {
    std::string name;
    std::int32_t type = 0;
    std::vector<ResourceData> links;
};
WUMBLE_RECORD(FragmentResourcesData, name, type, links)

// Lists the answer left out stay absent (look-ups then answer none), unlike lists sent empty.
struct ResourcesData {
    std::optional<std::vector<ResourceData>> assets;
    std::optional<std::vector<FragmentResourcesData>> fragments;
};
WUMBLE_RECORD(ResourcesData, assets, fragments)

struct ResourceInfoData {
    std::string name;
    std::int32_t version = 0;
    std::optional<ResourcesData> resources;
    std::string rule;
    std::vector<std::string> entrance;
};
WUMBLE_RECORD(ResourceInfoData, name, version, resources, rule, entrance)

// Reads a resource information record from outside text (a stored answer). Nothing, with
// `problem` set, when the text is not JSON or not an object. Fields of the wrong kind keep their
// defaults; their paths are written to `problem` while the record is still answered.
[[nodiscard]] std::optional<ResourceInfoData> ReadResourceInfoData(std::string_view text,
                                                                   std::string* problem = nullptr);

// The same for a tree (the data of a response envelope): nothing when it is not an object.
[[nodiscard]] std::optional<ResourceInfoData> ReadResourceInfoTree(const engine::json::Json& tree,
                                                                   std::string* problem = nullptr);

// The stored form of a record: indented JSON.
[[nodiscard]] std::string StoredResourceInfoText(const ResourceInfoData& data);

// The language folder of the resource pictures for a language: "zh" for Chinese (also
// "ChineseSimplified" and "ChineseTraditional"), "fr", "de", "id", "jp", "kr", "pt", "ru", "es",
// "th", "vi", and "en" for any other. Takes the engine's language names ("French") and the
// two-letter codes the Android side reports ("fr", "ja", "ko", "zh").
[[nodiscard]] std::string_view GetLanguageName(std::string_view language);

}  // namespace wumble
