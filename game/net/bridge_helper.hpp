#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/scene/component.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/scene_instance.hpp"

namespace wumble {

// The scene component that receives the messages of the Android side (DeliverAndroidMessage)
// and shows the cash entrances to campaign-attributed players. Published in `instance` while it
// exists.
class BridgeHelper : public SceneInstance<BridgeHelper> {
  public:
    // Home-screen entrances, switched on for campaign players; absent ones are skipped.
    engine::WeakObject RedeemEntrance{engine::kOptionalReference};
    engine::WeakObject FreddGotEntrance{engine::kOptionalReference};
    engine::WeakObject PrizeCenterEntrance{engine::kOptionalReference};
    // Shown when the fortune creature is owned.
    engine::WeakObject FortuneDogEntrance{engine::kOptionalReference};
    // The testers' area.
    engine::WeakObject TestArea{engine::kOptionalReference};

    // A campaign player gets the cash entrances and "OnCampaignChecked"; an owner of the fortune
    // creature gets its entrance.
    void Start() override;

    // Messages of the Android side.
    // Hands the token to the listeners of loadAuthorTokenSucces.
    void loadTokenSuccess(std::string_view token);
    // Stores the attribution's media source under "AF_MEDIA_SOURCE".
    void RecordMediaSource(std::string_view mediaSource);
    // Marks the player as campaign-attributed for good, shows the entrances and raises
    // "OnCampaignChecked".
    void showRedeemEntrance();
    // Shows the testers' area.
    void setCashExperimentV2Type(std::string_view type);
    void DidReceiveLocationData(std::string_view lcode);
    void HandlePush();

    // A listener of the token message; it stops listening when the subscription goes.
    class TokenSubscription {
      public:
        TokenSubscription() = default;
        TokenSubscription(TokenSubscription&& other) noexcept;
        TokenSubscription& operator=(TokenSubscription&& other) noexcept;
        TokenSubscription(const TokenSubscription&) = delete;
        TokenSubscription& operator=(const TokenSubscription&) = delete;
        ~TokenSubscription();

      private:
        friend class BridgeHelper;
        explicit TokenSubscription(std::uint64_t id) : id_(id) {}
        std::uint64_t id_ = 0;
    };
    using TokenHandler = std::function<void(std::string_view token)>;
    [[nodiscard]] static TokenSubscription loadAuthorTokenSucces(TokenHandler handler);

  private:
    void ShowCampaignEntrances();
    void ShowFortuneEntranceIfOwned();
};

}  // namespace wumble
