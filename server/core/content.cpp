/*
 * Loads a resource manifest and its PNG files into memory, and turns the manifest's picture names
 * into full URLs. A bad manifest ends the load, while a bad picture costs only that picture.
 * ResourceInfoAt works on a copy, so the loaded information keeps its bare names and can be
 * combined with a different base later.
 */
#include "server/core/content.hpp"

#include <system_error>

#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"

namespace server {
namespace {

using Json = nlohmann::ordered_json;

// Joins the two texts without adding a separator, so `base` has to end in one: "x/" and "a.png"
// give "x/a.png". A missing or non-string field is left alone.
void Prefix(Json& holder, const char* field, std::string_view base) {
    const auto it = holder.find(field);
    if (it != holder.end() && it->is_string()) {
        *it = std::string(base) + it->get<std::string>();
    }
}

}  // namespace

bool IsPictureName(std::string_view name) {
    constexpr std::string_view kSuffix = ".png";
    // The length test comes first so that the subtraction below cannot wrap; it also refuses
    // ".png" alone. The limit of 128 includes the suffix, leaving 124 characters for the rest.
    if (name.size() <= kSuffix.size() || name.size() > 128 ||
        name.substr(name.size() - kSuffix.size()) != kSuffix) {
        return false;
    }
    // Dots and slashes are not in the set, so "a.b.png" and "../a.png" both fail.
    for (const char c : name.substr(0, name.size() - kSuffix.size())) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           (c >= '0' && c <= '9') || c == '_' || c == '-';
        if (!plain) {
            return false;
        }
    }
    return true;
}

std::optional<ServedContent> LoadServedContent(const std::filesystem::path& folder,
                                               std::string& error) {
    const auto manifest = engine::paths::ReadRegularFile(folder / "resources.json", 1u << 20);
    if (manifest.status != engine::paths::FileRead::Status::Read) {
        error = manifest.status == engine::paths::FileRead::Status::Missing
                    ? (folder / "resources.json").string() + " does not exist"
                    : manifest.error;
        return std::nullopt;
    }
    ServedContent content;
    // The `false` turns parse exceptions off; malformed text yields a discarded value, tested
    // next.
    content.resourceInfo = Json::parse(manifest.text, nullptr, false);
    if (content.resourceInfo.is_discarded() || !content.resourceInfo.is_object()) {
        error = (folder / "resources.json").string() + " is not a JSON object";
        return std::nullopt;
    }
    const std::filesystem::path pictures = folder / "pictures";
    std::error_code ec;
    // `ec` is shared by the opening, the stepping and the loop condition. A failure to open or
    // step ends the loop with `ec` still set for the warning after it, and the pictures read so
    // far are kept.
    for (std::filesystem::directory_iterator it(pictures, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        // symlink_status: a link is never followed, wherever it points.
        const auto kind = it->symlink_status(ec).type();
        if (ec || kind != std::filesystem::file_type::regular || !IsPictureName(name)) {
            engine::log::Warn("server: " + it->path().string() + " is not a picture it serves");
            // Without this, a failed status query on one entry would end the whole listing.
            ec.clear();
            continue;
        }
        const auto read = engine::paths::ReadRegularFile(it->path(), kMaxPictureBytes);
        if (read.status != engine::paths::FileRead::Status::Read) {
            engine::log::Warn("server: picture " + name + " not served: " + read.error);
            continue;
        }
        content.pictures.emplace(name, read.text);
    }
    if (ec) {
        engine::log::Warn("server: the pictures of " + pictures.string() +
                          " cannot be listed: " + ec.message());
    }
    return content;
}

Json ResourceInfoAt(const Json& info, std::string_view base) {
    Json answer = info;
    if (auto entrance = answer.find("entrance"); entrance != answer.end() && entrance->is_array()) {
        for (Json& url : *entrance) {
            if (url.is_string()) {
                url = std::string(base) + url.get<std::string>();
            }
        }
    }
    // The entrance URLs are already complete here, so an answer without a "resources" object is
    // still usable.
    const auto resources = answer.find("resources");
    if (resources == answer.end() || !resources->is_object()) {
        return answer;
    }
    if (auto assets = resources->find("assets"); assets != resources->end() && assets->is_array()) {
        for (Json& asset : *assets) {
            if (asset.is_object()) {
                Prefix(asset, "url", base);
            }
        }
    }
    // Fragments nest one level deeper than assets: each group holds its own "links" array.
    // Elements of an unexpected type pass through unchanged.
    if (auto groups = resources->find("fragments");
        groups != resources->end() && groups->is_array()) {
        for (Json& group : *groups) {
            if (!group.is_object()) {
                continue;
            }
            if (auto links = group.find("links"); links != group.end() && links->is_array()) {
                for (Json& link : *links) {
                    if (link.is_object()) {
                        Prefix(link, "url", base);
                    }
                }
            }
        }
    }
    return answer;
}

std::filesystem::path BuiltContentFolder() {
    return WUMBLE_SERVER_CONTENT_DIR;
}

}  // namespace server
