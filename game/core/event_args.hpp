#pragma once

#include <cstdint>
#include <string>

namespace wumble {

// Records that events carry by pointer; defined by the subsystems that own them. The bus never
// owns or outlives them: a pointer in an argument record is valid for the dispatch only.
class MergeHouse;
struct BuildingSData;
struct PostcardSData;
struct ExperienceFortuneDogModel;
struct TextureResource;
struct VideoResource;

// Base of every event argument record. Handlers recover the concrete record with
// EventArgsAs<T>(args), which answers nullptr for an absent or different record.
struct EventArgs {
    EventArgs() = default;
    EventArgs(const EventArgs&) = default;
    EventArgs& operator=(const EventArgs&) = default;
    virtual ~EventArgs() = default;
};

template <class T>
[[nodiscard]] const T* EventArgsAs(const EventArgs* args) {
    return dynamic_cast<const T*>(args);
}

// "OfflineEvent::ReOpenGame": seconds since the city's last stop time.
struct ReOpenGameArgs : EventArgs {
    std::int32_t seconds = 0;
};

// "City::CityChange": seconds the newly current city was left alone (20 after a rebuild).
struct ChangeCityTimeArgs : EventArgs {
    std::int32_t seconds = 0;
};

// "Merge::MergeHouse": the piece that resulted from the merge, and whether the merge reached a new
// highest level since the last rebuild.
struct MergeHouseArg : EventArgs {
    MergeHouse* house = nullptr;
    bool isDiscoverRebuild = false;
};

// "Merge::Fortune".
struct MergeFortuneArg : EventArgs {
    std::int32_t fortuneDog = 0;
};

// "Merge::OpenHouse": the piece that was unpacked.
struct OpenHouseArgs : EventArgs {
    MergeHouse* house = nullptr;
};

// "Merge::Discover", "Merge::RebuildDiscover", "MergeNewWumbleCash".
struct MergeDiscoverArgs : EventArgs {
    const BuildingSData* building = nullptr;
    float cash = 0.0f;
};

// "Merge::BeginDrag": the piece picked up.
struct BeginDragArgs : EventArgs {
    MergeHouse* house = nullptr;
};

// "Merge::GetCollection".
struct GetCollectionArgs : EventArgs {
    const PostcardSData* data = nullptr;
};

// "Merge::GridUpgradeClick": slot index.
struct GridUpgradeArgs : EventArgs {
    std::int32_t index = 0;
};

// "Merge::OpenGoldenGift".
struct OpenGoldenGiftArg : EventArgs {
    std::int32_t type = 0;
};

// "showFortuneDogDialog", "showExperienceFortuneDogEntrance", "showExperienceFortuneResultDialog".
struct FortuneDogDialogArgs : EventArgs {
    ExperienceFortuneDogModel* dogModel = nullptr;
};

// "ImageLoaded": a remote image arrived. `resource` is the picture, or null for a video (then
// `video` is set). Both live while the event is dispatched, and as long as the loader holds them.
struct ImageLoadedArgs : EventArgs {
    std::string url;
    const TextureResource* resource = nullptr;
    const VideoResource* video = nullptr;
};

// "RedeemEvent::RefreshQueueData".
struct RefreshQueueArg : EventArgs {
    std::int32_t queueNum = 0;
};

}  // namespace wumble
