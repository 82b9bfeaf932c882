#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/routine/routine.hpp"
#include "game/net/resource_info.hpp"
#include "game/services/remote_resources.hpp"

namespace wumble {

// The server's answer about the bonus-center content: asked once per start, kept in the
// preferences so that later starts have it before (or without) a new answer, and the look-ups of
// the remote pictures it names. Static, main thread only.
//
// Every outcome of the request (an answer, an answer of the wrong shape, a failure, a server that
// never answers within the typed path's time-out) sets ResourcesInfoLoaded(), which releases the
// launch page.
class ResourcesHelper {
  public:
    static constexpr std::string_view BONUS_CENTER = "bonus_center";
    static constexpr std::string_view RESOURCE_INFO_DATA = "RESOURCE_HELPER_RESOURCE_INFO_DATA";
    static constexpr std::string_view kRequestPath = "a/zint/orchel/resources/info";
    // Re-sends of a refused or failed answer, and the seconds between them.
    static constexpr std::int32_t kRetries = 2;
    static constexpr std::int32_t kRetrySeconds = 1;
    // Waits of PreloadResource between its groups of pictures, in seconds of game time.
    static constexpr float kAssetsWaitSeconds = 3.0f;
    static constexpr float kFragmentsWaitSeconds = 5.0f;

    // Chooses the version (a stored "PRIZE_CENTER_VERSION" with latest false; else, without the
    // new-player flag "IS_PRIZE_CENTER_DYNAMIC", 3 stored first and sent with latest false; else 3
    // with latest true) and posts the request. Later calls in the same run do nothing.
    static void RequestResources();
    [[nodiscard]] static bool ResourcesInfoLoaded() { return loaded_; }

    // The held answer, else the stored one read (an unreadable one counts as absent, logged once
    // per text), else none.
    [[nodiscard]] static const ResourceInfoData* resourceInfoData();

    [[nodiscard]] static std::int32_t GetDefaultVersion() { return 3; }
    // Stores the default version when none is stored.
    static void SetDefaultVersion();

    // The first asset named `name` whose language folder is GetLanguageName(language).
    [[nodiscard]] static std::optional<ResourceData> GetAssetsResource(std::string_view name,
                                                                       std::string_view language);
    // The first link named `name` of the first fragment group of `type`.
    [[nodiscard]] static std::optional<ResourceData> GetFragmentResource(std::int32_t type,
                                                                         std::string_view name);
    // Of every link named `resName` in the groups whose type matches `puzzleType` modulo 10, the
    // one of the group with the highest type, its group's type and name written into it.
    [[nodiscard]] static std::optional<ResourceData> GetSpinPuzzleResource(
        std::int32_t puzzleType, std::string_view resName);

    // Preloads the answer's pictures: the entrance pictures, the assets of the system language
    // (or of no language), then after 3 s the "prize_img" links, after 5 s more the
    // "fragment_img" links, after 5 s more the "bubble_img" links. A routine for a component to
    // run; it stops where the answer has no resources or no fragments.
    static engine::Routine PreloadResource();
    static void PreloadFragmentResource(const std::vector<FragmentResourcesData>& fragments,
                                        std::string_view resName);

    // Forgets the run's request, answer and flag (tests, and a new run in one process).
    static void ResetForRun();

  private:
    static void OnAnswer(ResourceInfoData data);
    static void OnFailure();

    static inline bool requested_ = false;
    static inline bool loaded_ = false;
    static inline std::optional<ResourceInfoData> held_;
    // The stored text last read and what it gave, so a look-up reads the store once per change.
    static inline std::string storedText_;
    static inline std::optional<ResourceInfoData> stored_;
};

// The RemoteResources service over ResourcesHelper.
class ResourcesHelperService final : public RemoteResources {
  public:
    void RequestResources() override { ResourcesHelper::RequestResources(); }
    bool ResourcesInfoLoaded() override { return ResourcesHelper::ResourcesInfoLoaded(); }
};

}  // namespace wumble
