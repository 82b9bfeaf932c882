#pragma once

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// The remote pictures the server hands out and the resource information that names them: a
// folder with resources.json (the information, each "url" a picture's file name) and pictures/
// (the files). Only what is read here can ever be asked for: every regular .png file directly in
// pictures/ with a plain name, read into memory at start. Links, folders, other kinds of file and
// other names are skipped with a log line, so no request can reach any other file.
struct ServedContent {
    nlohmann::ordered_json resourceInfo = nlohmann::ordered_json::object();
    std::map<std::string, std::string, std::less<>> pictures;  // file name → PNG bytes
};

// The path under which pictures are served ("GET /wumble/pictures/<file>").
inline constexpr std::string_view kPicturePath = "wumble/pictures/";
// Larger files are not served (skipped at start).
inline constexpr std::size_t kMaxPictureBytes = std::size_t{4} << 20;

// A plain picture file name: letters, digits, "_" and "-", then ".png"; nothing else.
[[nodiscard]] bool IsPictureName(std::string_view name);

// Reads `folder`. Nothing, with `error` set, when resources.json is missing or not a JSON object;
// pictures that cannot be served are skipped with a warning.
[[nodiscard]] std::optional<ServedContent> LoadServedContent(const std::filesystem::path& folder,
                                                             std::string& error);

// The resource information with `base` put before every picture URL (entrance, assets' and
// fragment links' "url").
[[nodiscard]] nlohmann::ordered_json ResourceInfoAt(const nlohmann::ordered_json& info,
                                                    std::string_view base);

// The folder of the build tree's baked content (compiled in), for the program's default.
[[nodiscard]] std::filesystem::path BuiltContentFolder();

}  // namespace server
