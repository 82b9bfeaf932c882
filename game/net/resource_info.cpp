/*
 * Turns JSON into a ResourceInfoData record and back, and maps a language to its picture folder.
 * Stored text goes through ReadResourceInfoData, which parses it and hands the tree to
 * ReadResourceInfoTree, so text and response trees pass the same checks. StoredResourceInfoText
 * writes the form that ReadResourceInfoData reads back.
 */
#include "game/net/resource_info.hpp"

#include <spdlog/fmt/fmt.h>

namespace wumble {
namespace {

std::string DescribeWrongKinds(const engine::json::ParseReport& report) {
    std::string text = fmt::format("{} field(s) of the wrong kind:", report.wrongKindFields);
    for (const auto& path : report.wrongKindPaths) {
        text += " " + path;
    }
    return text;
}

}  // namespace

std::optional<ResourceInfoData> ReadResourceInfoTree(const engine::json::Json& tree,
                                                     std::string* problem) {
    if (!tree.is_object()) {
        if (problem != nullptr) {
            *problem = "the resource information is not a JSON object";
        }
        return std::nullopt;
    }
    engine::json::ParseReport report;
    ResourceInfoData data;
    {
        engine::json::detail::ReportScope scope(&report);
        data = engine::json::FromJson<ResourceInfoData>(tree);
    }
    // A clean read empties `problem`, so a caller may pass a used string and test it afterwards. A
    // non-empty text beside a returned record means that some fields kept their defaults.
    if (problem != nullptr) {
        *problem = report.wrongKindFields == 0 ? std::string() : DescribeWrongKinds(report);
    }
    return data;
}

std::optional<ResourceInfoData> ReadResourceInfoData(std::string_view text, std::string* problem) {
    const auto tree = engine::json::ParseJson(text);
    if (!tree) {
        if (problem != nullptr) {
            *problem = "the resource information is not JSON";
        }
        return std::nullopt;
    }
    return ReadResourceInfoTree(*tree, problem);
}

std::string StoredResourceInfoText(const ResourceInfoData& data) {
    return IndentedJson(engine::json::ToJson(data));
}

std::string_view GetLanguageName(std::string_view language) {
    struct Entry {
        std::string_view name;
        std::string_view code;
        std::string_view folder;
    };
    static constexpr Entry kEntries[] = {
        {"Chinese", "zh", "zh"},
        {"ChineseSimplified", "zh", "zh"},
        {"ChineseTraditional", "zh", "zh"},
        {"French", "fr", "fr"},
        {"German", "de", "de"},
        {"Indonesian", "id", "id"},
        {"Japanese", "ja", "jp"},
        {"Korean", "ko", "kr"},
        {"Portuguese", "pt", "pt"},
        {"Russian", "ru", "ru"},
        {"Spanish", "es", "es"},
        {"Thai", "th", "th"},
        {"Vietnamese", "vi", "vi"},
    };
    // Names and codes match exactly, folders do not: "ja" gives "jp", but "jp" passed in gives
    // "en", so a result must not be fed back in. The returned view points at a string literal and
    // outlives the call.
    for (const Entry& entry : kEntries) {
        if (language == entry.name || language == entry.code) {
            return entry.folder;
        }
    }
    return "en";
}

}  // namespace wumble
