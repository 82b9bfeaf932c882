/*
 * Asks the server once per run which bonus-center pictures exist, keeps the answer in memory and
 * in the preferences, and answers look-ups from it. RequestResources chooses a version and posts;
 * its handlers end in OnAnswer or OnFailure, and both set loaded_. OnAnswer also starts
 * PreloadResource on the ImageLoader. The look-ups and the preload read through resourceInfoData,
 * which prefers the held answer to the stored text, so they also work before an answer arrives or
 * after a failure.
 */
#include "game/net/resources_helper.hpp"

#include <spdlog/fmt/fmt.h>

#include <utility>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/net/image_loader.hpp"
#include "game/net/net_manager.hpp"
#include "game/save/pref_keys.hpp"
#include "platform/android/android_side.hpp"

namespace wumble {
namespace {

using AnswerResponse = NetResponse<engine::json::Json>;

// The answer is taken only as a successful envelope whose data is an object; anything else is
// asked again while re-sends are left.
bool IsUsableAnswer(const AnswerResponse& response) {
    // The has_value test must come before the dereference. The request uses this check to decide
    // on re-sends, and the Then handler applies it again because the last answer may still be
    // unusable.
    return response.IsSucceed() && response.data.has_value() && response.data->is_object();
}

// A list entry of the wrong kind reads as an empty URL, already logged with the answer.
void PreloadUrl(const std::string& url) {
    if (!url.empty()) {
        ImageLoader::Instance().Preload(url);
    }
}

}  // namespace

void ResourcesHelper::RequestResources() {
    if (requested_) {
        return;
    }
    // Set before the post and left set after a failure, so a failed request is not repeated until
    // ResetForRun.
    requested_ = true;
    ResourceRequest request;
    request.name = std::string(BONUS_CENTER);
    // 0 stands for "no version stored". With nothing stored and the flag not 1, 3 is stored and
    // sent with latest false, so the next start takes the first branch. With the flag at 1, 3 is
    // sent with latest true and nothing is stored until the outcome is known.
    const std::int32_t stored = engine::Prefs().GetInt(prefkeys::PRIZE_CENTER_VERSION, 0);
    if (stored != 0) {
        request.version = stored;
        request.latest = false;
    } else if (engine::Prefs().GetInt(prefkeys::IS_PRIZE_CENTER_DYNAMIC, 0) != 1) {
        engine::Prefs().SetInt(prefkeys::PRIZE_CENTER_VERSION, GetDefaultVersion());
        request.version = GetDefaultVersion();
        request.latest = false;
    } else {
        request.version = GetDefaultVersion();
        request.latest = true;
    }
    NetManager::Post<engine::json::Json>(std::string(kRequestPath), request, "", kRetries,
                                         kRetrySeconds, &IsUsableAnswer)
        .Then([](const AnswerResponse& response) {
            if (!IsUsableAnswer(response)) {
                engine::log::Warn(fmt::format(
                    "ResourcesHelper: the resource information was refused: error_code {} {}",
                    response.error_code,
                    response.data ? "with data that is not an object" : "without data"));
                OnFailure();
                return;
            }
            std::string problem;
            auto data = ReadResourceInfoTree(*response.data, &problem);
            if (!problem.empty()) {
                engine::log::Warn("ResourcesHelper: the resource information has " + problem);
            }
            // The dereference holds because ReadResourceInfoTree gives nothing only for a tree
            // that is not an object, which IsUsableAnswer has already ruled out. Fields of the
            // wrong kind are logged above and do not stop the answer from being used.
            OnAnswer(std::move(*data));
        })
        .Catch([](const NetError& error) {
            engine::log::Warn("ResourcesHelper: the resource information failed: " + error.message);
            OnFailure();
        });
}

void ResourcesHelper::OnAnswer(ResourceInfoData data) {
    // Only a record named BONUS_CENTER may replace the stored version; for another name the
    // default merely fills an empty one. The record itself is stored and held in both cases.
    if (data.name == BONUS_CENTER) {
        engine::Prefs().SetInt(prefkeys::PRIZE_CENTER_VERSION, data.version);
    } else {
        SetDefaultVersion();
    }
    const std::string text = StoredResourceInfoText(data);
    engine::Prefs().SetString(RESOURCE_INFO_DATA, text);
    // storedText_ and stored_ change together: resourceInfoData takes stored_ as the reading of
    // storedText_ when the texts match.
    storedText_ = text;
    stored_ = data;
    // Moved last, since the text and stored_ are made from `data` above, but before the routine
    // starts, since PreloadResource finds its lists through held_.
    held_ = std::move(data);
    loaded_ = true;
    ImageLoader& loader = ImageLoader::Instance();
    loader.StartRoutine(PreloadResource());
}

void ResourcesHelper::OnFailure() {
    // The stored text is left alone, so look-ups can still answer from an earlier run's record.
    SetDefaultVersion();
    loaded_ = true;
}

void ResourcesHelper::SetDefaultVersion() {
    if (engine::Prefs().GetInt(prefkeys::PRIZE_CENTER_VERSION, 0) == 0) {
        engine::Prefs().SetInt(prefkeys::PRIZE_CENTER_VERSION, GetDefaultVersion());
    }
}

// The pointer leads into shared static state: use it at once, because a new answer, a reset or a
// changed stored text replaces the record behind it. The look-ups below return copies for this
// reason.
const ResourceInfoData* ResourcesHelper::resourceInfoData() {
    if (held_) {
        return &*held_;
    }
    const std::string text = engine::Prefs().GetString(RESOURCE_INFO_DATA, "");
    if (text != storedText_) {
        // Remembered before parsing, so that a text that cannot be read also matches on the next
        // call and is not parsed again.
        storedText_ = text;
        stored_.reset();
        if (!text.empty()) {
            std::string problem;
            stored_ = ReadResourceInfoData(text, &problem);
            if (!stored_) {
                engine::log::Warn(
                    fmt::format("ResourcesHelper: the stored {} cannot be read ({}); "
                                "it counts as absent",
                                RESOURCE_INFO_DATA, problem));
            } else if (!problem.empty()) {
                engine::log::Warn(fmt::format("ResourcesHelper: the stored {} has {}",
                                              RESOURCE_INFO_DATA, problem));
            }
        }
    }
    return stored_ ? &*stored_ : nullptr;
}

std::optional<ResourceData> ResourcesHelper::GetAssetsResource(std::string_view name,
                                                               std::string_view language) {
    const ResourceInfoData* info = resourceInfoData();
    if (info == nullptr || !info->resources || !info->resources->assets) {
        return std::nullopt;
    }
    // Assets carry folder names, so "Japanese" finds an asset marked "jp" but not one marked "ja".
    // The folder is never empty, so an asset without a language is not found here, though
    // PreloadResource does load it.
    const std::string_view folder = GetLanguageName(language);
    for (const ResourceData& asset : *info->resources->assets) {
        if (asset.name == name && asset.language == folder) {
            return asset;
        }
    }
    return std::nullopt;
}

// The type must match exactly here, whereas GetSpinPuzzleResource compares last digits.
std::optional<ResourceData> ResourcesHelper::GetFragmentResource(std::int32_t type,
                                                                 std::string_view name) {
    const ResourceInfoData* info = resourceInfoData();
    if (info == nullptr || !info->resources || !info->resources->fragments) {
        return std::nullopt;
    }
    for (const FragmentResourcesData& group : *info->resources->fragments) {
        if (group.type != type) {
            continue;
        }
        // Only the first group of the type is searched.
        for (const ResourceData& link : group.links) {
            if (link.name == name) {
                return link;
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<ResourceData> ResourcesHelper::GetSpinPuzzleResource(std::int32_t puzzleType,
                                                                   std::string_view resName) {
    const ResourceInfoData* info = resourceInfoData();
    if (info == nullptr || !info->resources || !info->resources->fragments) {
        return std::nullopt;
    }
    std::optional<ResourceData> best;
    for (const FragmentResourcesData& group : *info->resources->fragments) {
        // For puzzleType 3, groups 3, 13 and 23 all qualify and 23 wins; if 23 has no link named
        // `resName`, 13 wins. The remainder keeps its sign, so -7 does not match 3.
        if (group.type % 10 != puzzleType % 10) {
            continue;
        }
        for (const ResourceData& link : group.links) {
            if (link.name != resName) {
                continue;
            }
            // The first of equal types stays, as a stable sort by descending type keeps it.
            if (!best || group.type > best->puzzleType) {
                // Copying the link overwrites puzzleType and puzzleName, so the group's values
                // must be written afterwards. The comparison above relies on best->puzzleType
                // being the type of the group that supplied the link.
                best = link;
                best->puzzleType = group.type;
                best->puzzleName = group.name;
            }
        }
    }
    return best;
}

engine::Routine ResourcesHelper::PreloadResource() {
    // A copy: a later answer or a store change must not move the lists under the routine.
    const ResourceInfoData* held = resourceInfoData();
    if (held == nullptr) {
        co_return;
    }
    const ResourceInfoData info = *held;
    for (const std::string& url : info.entrance) {
        PreloadUrl(url);
    }
    if (!info.resources) {
        co_return;
    }
    if (info.resources->assets) {
        // Only the returned folder name is kept, not the system language text, so the view does
        // not depend on that argument.
        const std::string_view language = GetLanguageName(platform::Android().getSystemLanguage());
        for (const ResourceData& asset : *info.resources->assets) {
            if (asset.language.empty() || asset.language == language) {
                PreloadUrl(asset.url);
            }
        }
    }
    // This wait also runs when there are no assets. Counted from the start of the waits, the three
    // fragment groups follow at 3, 8 and 13 seconds.
    co_await engine::WaitForSeconds(kAssetsWaitSeconds);
    if (!info.resources->fragments) {
        co_return;
    }
    PreloadFragmentResource(*info.resources->fragments, "prize_img");
    co_await engine::WaitForSeconds(kFragmentsWaitSeconds);
    PreloadFragmentResource(*info.resources->fragments, "fragment_img");
    co_await engine::WaitForSeconds(kFragmentsWaitSeconds);
    PreloadFragmentResource(*info.resources->fragments, "bubble_img");
}

void ResourcesHelper::PreloadFragmentResource(const std::vector<FragmentResourcesData>& fragments,
                                              std::string_view resName) {
    // Goes through the groups of every type, unlike the look-ups; a link without a URL is skipped
    // in PreloadUrl.
    for (const FragmentResourcesData& group : fragments) {
        for (const ResourceData& link : group.links) {
            if (link.name == resName) {
                PreloadUrl(link.url);
            }
        }
    }
}

void ResourcesHelper::ResetForRun() {
    // The preferences stay, so the next request starts from the stored version and look-ups read
    // the stored text again. storedText_ must be cleared along with stored_: otherwise the
    // unchanged text would match and the record would count as absent.
    requested_ = false;
    loaded_ = false;
    held_.reset();
    storedText_.clear();
    stored_.reset();
}

}  // namespace wumble
