/*
 * Gives each event a compile-time identifier that pairs its text name with the type of record it
 * carries. There is one set for the main bus and one for the welfare-center bus. A raiser and a
 * listener pass the same field to a bus. The compiler checks the record type, and the dispatcher
 * then uses only the text as its key. The buses own separate dispatchers, so equal text on both
 * does not link them. Each set ends with a list of its names, which has to be kept in step with
 * the fields by hand.
 */
#pragma once

#include <array>
#include <string_view>

#include "game/core/event_args.hpp"
#include "game/core/event_id.hpp"

namespace wumble {

// The events of the main bus, each with the record it carries. Raisers and listeners name events
// only through these fields, so a typo cannot split one event into two and a record of another
// type cannot reach a listener.
struct EventDefine {
    // The record type decides which handlers compile: here one taking ReOpenGameArgs or one of its
    // bases, including plain EventArgs. The record stays optional when raising, because the
    // EventName overload of DispatchEvent sends nullptr, so a handler must test its argument
    // before reading it.
    static constexpr EventId<ReOpenGameArgs> ReOpenGame{"OfflineEvent::ReOpenGame"};
    static constexpr EventId<ChangeCityTimeArgs> CityChange{"City::CityChange"};
    // An identifier with empty brackets carries no record. Only a handler taking the base
    // EventArgs can listen to it, and it receives nullptr when the event is raised through this
    // identifier.
    static constexpr EventId<> SpawnLevelChange{"City::SpawnLevelChange"};
    static constexpr EventId<> IncreaseChange{"Merge::IncreaseChange"};
    static constexpr EventId<MergeHouseArg> MergeHouse{"Merge::MergeHouse"};
    static constexpr EventId<OpenHouseArgs> OpenHouse{"Merge::OpenHouse"};
    // The dispatcher looks up the quoted text, not the field name, and the two differ here: the
    // key is "Merge::Discover". MergeRebuildDiscover and MergeNewWumbleCash carry the same record
    // type, so the compiler cannot notice a listener connected to the wrong one of the three.
    static constexpr EventId<MergeDiscoverArgs> MergeDiscover{"Merge::Discover"};
    static constexpr EventId<MergeFortuneArg> MergeFortune{"Merge::Fortune"};
    static constexpr EventId<MergeDiscoverArgs> MergeRebuildDiscover{"Merge::RebuildDiscover"};
    static constexpr EventId<> BuyHouse{"Merge::BuyHouse"};
    static constexpr EventId<BeginDragArgs> BeginDrag{"Merge::BeginDrag"};
    static constexpr EventId<> EndDrag{"Merge::EndDrag"};
    static constexpr EventId<> SellBuilding{"Merge::SellBuilding"};
    static constexpr EventId<> CollectionBoxClick{"Merge::CollectionBoxClick"};
    static constexpr EventId<GetCollectionArgs> GetCollection{"Merge::GetCollection"};
    static constexpr EventId<> GridAdd{"Merge::GridAdd"};
    static constexpr EventId<GridUpgradeArgs> GridUpgradeClick{"Merge::GridUpgradeClick"};
    static constexpr EventId<> ShopItemBuy{"Merge::ShopItemBuy"};
    static constexpr EventId<OpenGoldenGiftArg> OpenGoldenGift{"Merge::OpenGoldenGift"};
    static constexpr EventId<> GoldenGiftDestory{"Merge::GoldenGiftDestory"};
    static constexpr EventId<> Turntable{"Merge::Turntable"};
    static constexpr EventId<> MysterLvUp{"Merge::MysterLvUp"};
    static constexpr EventId<> ADVideoComplete{"AD::VideoComplete"};
    // Names without a prefix share one flat key space with those written "Merge::" or "AD::". A
    // prefix has no meaning to the dispatcher, which compares the whole text, so every name in
    // this struct must differ from the others. Two fields with equal text would share one handler
    // list.
    static constexpr EventId<> ShopClose{"ShopClose"};
    static constexpr EventId<> AchievementVideoItemUpdate{"AchievementVideoItemUpdate"};
    static constexpr EventId<> DailyCheckPopShow{"DailyCheckPopShow"};
    static constexpr EventId<> AmazonCheckPopShow{"AmazonCheckPopShow"};
    static constexpr EventId<> LaunchPageFinish{"LaunchPageFinish"};
    static constexpr EventId<> RemoteConfigInitCompleted{"RemoteConfigInitCompleted"};
    static constexpr EventId<MergeDiscoverArgs> MergeNewWumbleCash{"MergeNewWumbleCash"};
    static constexpr EventId<> XtraConfigResult{"XtraConfigResult"};
    // This event and the two below it share one record type, so only the chosen field tells them
    // apart; swapping them still compiles.
    static constexpr EventId<FortuneDogDialogArgs> showFortuneDogDialog{"showFortuneDogDialog"};
    static constexpr EventId<FortuneDogDialogArgs> showExperienceFortuneDogEntrance{
        "showExperienceFortuneDogEntrance"};
    static constexpr EventId<FortuneDogDialogArgs> showExperienceFortuneResultDialog{
        "showExperienceFortuneResultDialog"};
    static constexpr EventId<> closeUINotify{"closeUINotify"};
    static constexpr EventId<> PuzzleDestory{"PuzzleDestory"};
    static constexpr EventId<ImageLoadedArgs> ImageLoaded{"ImageLoaded"};
    static constexpr EventId<RefreshQueueArg> RefreshQueueData{"RedeemEvent::RefreshQueueData"};
    static constexpr EventId<> AddUserCash{"AddUserCash"};
    static constexpr EventId<> OnCampaignChecked{"OnCampaignChecked"};
    static constexpr EventId<> ADShow{"AD::Show"};
    // A new event goes above the list that follows, because the initializer of a static member can
    // use only members already declared. It also needs its own entry there and a larger array
    // size. A size raised without an entry still compiles and leaves an empty name at the end,
    // while an entry too many fails to compile.
    static constexpr EventId<> ADClose{"AD::Close"};

    // Every name above, in declaration order.
    static constexpr std::array<std::string_view, 42> All = {
        ReOpenGame.Name(),
        CityChange.Name(),
        SpawnLevelChange.Name(),
        IncreaseChange.Name(),
        MergeHouse.Name(),
        OpenHouse.Name(),
        MergeDiscover.Name(),
        MergeFortune.Name(),
        MergeRebuildDiscover.Name(),
        BuyHouse.Name(),
        BeginDrag.Name(),
        EndDrag.Name(),
        SellBuilding.Name(),
        CollectionBoxClick.Name(),
        GetCollection.Name(),
        GridAdd.Name(),
        GridUpgradeClick.Name(),
        ShopItemBuy.Name(),
        OpenGoldenGift.Name(),
        GoldenGiftDestory.Name(),
        Turntable.Name(),
        MysterLvUp.Name(),
        ADVideoComplete.Name(),
        ShopClose.Name(),
        AchievementVideoItemUpdate.Name(),
        DailyCheckPopShow.Name(),
        AmazonCheckPopShow.Name(),
        LaunchPageFinish.Name(),
        RemoteConfigInitCompleted.Name(),
        MergeNewWumbleCash.Name(),
        XtraConfigResult.Name(),
        showFortuneDogDialog.Name(),
        showExperienceFortuneDogEntrance.Name(),
        showExperienceFortuneResultDialog.Name(),
        closeUINotify.Name(),
        PuzzleDestory.Name(),
        ImageLoaded.Name(),
        RefreshQueueData.Name(),
        AddUserCash.Name(),
        OnCampaignChecked.Name(),
        ADShow.Name(),
        ADClose.Name(),
    };
};

namespace PrizeCenter {

// The events of the welfare-center bus (none carries a record). The same bus also carries server
// replies under their request path (see WelfareCenterEventManager).
struct EventDefine {
    // The AD events have the same text and type as those of the main bus, so either struct's field
    // compiles on either bus. The manager object it is called on decides who hears the event.
    // Inside namespace PrizeCenter, the unqualified name EventDefine means this struct and hides
    // the outer one.
    static constexpr EventId<> ADShow{"AD::Show"};
    static constexpr EventId<> ADClose{"AD::Close"};
    static constexpr EventId<> ADVideoComplete{"AD::VideoComplete"};
    static constexpr EventId<> RedDotChanged{"RedDotChanged"};
    static constexpr EventId<> HolidayStateChageEvent{"NormalEvent::HolidayStateChageEvent"};
    static constexpr EventId<> SignSuccess{"SignSuccess"};
    static constexpr EventId<> ItemChange{"ItemChange"};
    static constexpr EventId<> CharacterChange{"CharacterChange"};
    static constexpr EventId<> TrailChange{"TrailChange"};
    static constexpr EventId<> ShopRandomBuySuccess{"ShopRandomBuySuccess"};
    static constexpr EventId<> TaskFinish{"TaskFinish"};
    static constexpr EventId<> TaskGetReward{"TaskGetReward"};
    static constexpr EventId<> RotateModelStart{"RotateModelStart"};
    static constexpr EventId<> RotateModelEnd{"RotateModelEnd"};
    static constexpr EventId<> AIReachEnd{"AIReachEnd"};
    // This bus also accepts plain text as a key, for request paths. A path equal to one of these
    // names would reach the same handlers, so names here must stay distinct from the paths in use.
    static constexpr EventId<> Welfare_Reward{"welfare-reward"};
    static constexpr EventId<> WelfareMainUI_refreh{"welfare-mainui-refresh"};
    static constexpr EventId<> WelfareBubble_reborn_explode{"welfare-bubble-reborn_explode"};

    // Every name above, in declaration order.
    static constexpr std::array<std::string_view, 18> All = {
        ADShow.Name(),
        ADClose.Name(),
        ADVideoComplete.Name(),
        RedDotChanged.Name(),
        HolidayStateChageEvent.Name(),
        SignSuccess.Name(),
        ItemChange.Name(),
        CharacterChange.Name(),
        TrailChange.Name(),
        ShopRandomBuySuccess.Name(),
        TaskFinish.Name(),
        TaskGetReward.Name(),
        RotateModelStart.Name(),
        RotateModelEnd.Name(),
        AIReachEnd.Name(),
        Welfare_Reward.Name(),
        WelfareMainUI_refreh.Name(),
        WelfareBubble_reborn_explode.Name(),
    };
};

}  // namespace PrizeCenter

}  // namespace wumble
