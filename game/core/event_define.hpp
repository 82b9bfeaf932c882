#pragma once

#include <array>
#include <string_view>

namespace wumble {

// The names of the main event bus. Raisers and listeners name events only through these fields so
// that a typo cannot silently split one event into two.
struct EventDefine {
    static constexpr std::string_view ReOpenGame = "OfflineEvent::ReOpenGame";
    static constexpr std::string_view CityChange = "City::CityChange";
    static constexpr std::string_view SpawnLevelChange = "City::SpawnLevelChange";
    static constexpr std::string_view IncreaseChange = "Merge::IncreaseChange";
    static constexpr std::string_view MergeHouse = "Merge::MergeHouse";
    static constexpr std::string_view OpenHouse = "Merge::OpenHouse";
    static constexpr std::string_view MergeDiscover = "Merge::Discover";
    static constexpr std::string_view MergeFortune = "Merge::Fortune";
    static constexpr std::string_view MergeRebuildDiscover = "Merge::RebuildDiscover";
    static constexpr std::string_view BuyHouse = "Merge::BuyHouse";
    static constexpr std::string_view BeginDrag = "Merge::BeginDrag";
    static constexpr std::string_view EndDrag = "Merge::EndDrag";
    static constexpr std::string_view SellBuilding = "Merge::SellBuilding";
    static constexpr std::string_view CollectionBoxClick = "Merge::CollectionBoxClick";
    static constexpr std::string_view GetCollection = "Merge::GetCollection";
    static constexpr std::string_view GridAdd = "Merge::GridAdd";
    static constexpr std::string_view GridUpgradeClick = "Merge::GridUpgradeClick";
    static constexpr std::string_view ShopItemBuy = "Merge::ShopItemBuy";
    static constexpr std::string_view OpenGoldenGift = "Merge::OpenGoldenGift";
    static constexpr std::string_view GoldenGiftDestory = "Merge::GoldenGiftDestory";
    static constexpr std::string_view Turntable = "Merge::Turntable";
    static constexpr std::string_view MysterLvUp = "Merge::MysterLvUp";
    static constexpr std::string_view ADVideoComplete = "AD::VideoComplete";
    static constexpr std::string_view ShopClose = "ShopClose";
    static constexpr std::string_view AchievementVideoItemUpdate = "AchievementVideoItemUpdate";
    static constexpr std::string_view DailyCheckPopShow = "DailyCheckPopShow";
    static constexpr std::string_view AmazonCheckPopShow = "AmazonCheckPopShow";
    static constexpr std::string_view LaunchPageFinish = "LaunchPageFinish";
    static constexpr std::string_view RemoteConfigInitCompleted = "RemoteConfigInitCompleted";
    static constexpr std::string_view MergeNewWumbleCash = "MergeNewWumbleCash";
    static constexpr std::string_view XtraConfigResult = "XtraConfigResult";
    static constexpr std::string_view showFortuneDogDialog = "showFortuneDogDialog";
    static constexpr std::string_view showExperienceFortuneDogEntrance =
        "showExperienceFortuneDogEntrance";
    static constexpr std::string_view showExperienceFortuneResultDialog =
        "showExperienceFortuneResultDialog";
    static constexpr std::string_view closeUINotify = "closeUINotify";
    static constexpr std::string_view PuzzleDestory = "PuzzleDestory";
    static constexpr std::string_view ImageLoaded = "ImageLoaded";
    static constexpr std::string_view RefreshQueueData = "RedeemEvent::RefreshQueueData";
    static constexpr std::string_view AddUserCash = "AddUserCash";
    static constexpr std::string_view OnCampaignChecked = "OnCampaignChecked";
    static constexpr std::string_view ADShow = "AD::Show";
    static constexpr std::string_view ADClose = "AD::Close";

    // Every name above, in declaration order.
    static constexpr std::array<std::string_view, 42> All = {
        ReOpenGame,
        CityChange,
        SpawnLevelChange,
        IncreaseChange,
        MergeHouse,
        OpenHouse,
        MergeDiscover,
        MergeFortune,
        MergeRebuildDiscover,
        BuyHouse,
        BeginDrag,
        EndDrag,
        SellBuilding,
        CollectionBoxClick,
        GetCollection,
        GridAdd,
        GridUpgradeClick,
        ShopItemBuy,
        OpenGoldenGift,
        GoldenGiftDestory,
        Turntable,
        MysterLvUp,
        ADVideoComplete,
        ShopClose,
        AchievementVideoItemUpdate,
        DailyCheckPopShow,
        AmazonCheckPopShow,
        LaunchPageFinish,
        RemoteConfigInitCompleted,
        MergeNewWumbleCash,
        XtraConfigResult,
        showFortuneDogDialog,
        showExperienceFortuneDogEntrance,
        showExperienceFortuneResultDialog,
        closeUINotify,
        PuzzleDestory,
        ImageLoaded,
        RefreshQueueData,
        AddUserCash,
        OnCampaignChecked,
        ADShow,
        ADClose,
    };
};

namespace PrizeCenter {

// The names of the welfare-center bus. The same bus also carries server replies under their
// request path (see WelfareCenterEventManager).
struct EventDefine {
    static constexpr std::string_view ADShow = "AD::Show";
    static constexpr std::string_view ADClose = "AD::Close";
    static constexpr std::string_view ADVideoComplete = "AD::VideoComplete";
    static constexpr std::string_view RedDotChanged = "RedDotChanged";
    static constexpr std::string_view HolidayStateChageEvent =
        "NormalEvent::HolidayStateChageEvent";
    static constexpr std::string_view SignSuccess = "SignSuccess";
    static constexpr std::string_view ItemChange = "ItemChange";
    static constexpr std::string_view CharacterChange = "CharacterChange";
    static constexpr std::string_view TrailChange = "TrailChange";
    static constexpr std::string_view ShopRandomBuySuccess = "ShopRandomBuySuccess";
    static constexpr std::string_view TaskFinish = "TaskFinish";
    static constexpr std::string_view TaskGetReward = "TaskGetReward";
    static constexpr std::string_view RotateModelStart = "RotateModelStart";
    static constexpr std::string_view RotateModelEnd = "RotateModelEnd";
    static constexpr std::string_view AIReachEnd = "AIReachEnd";
    static constexpr std::string_view Welfare_Reward = "welfare-reward";
    static constexpr std::string_view WelfareMainUI_refreh = "welfare-mainui-refresh";
    static constexpr std::string_view WelfareBubble_reborn_explode =
        "welfare-bubble-reborn_explode";

    // Every name above, in declaration order.
    static constexpr std::array<std::string_view, 18> All = {
        ADShow,
        ADClose,
        ADVideoComplete,
        RedDotChanged,
        HolidayStateChageEvent,
        SignSuccess,
        ItemChange,
        CharacterChange,
        TrailChange,
        ShopRandomBuySuccess,
        TaskFinish,
        TaskGetReward,
        RotateModelStart,
        RotateModelEnd,
        AIReachEnd,
        Welfare_Reward,
        WelfareMainUI_refreh,
        WelfareBubble_reborn_explode,
    };
};

}  // namespace PrizeCenter

}  // namespace wumble
