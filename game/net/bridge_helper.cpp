/*
 * Acts on the Android side's messages within the scene: it switches entrance objects on, saves
 * attribution values and passes tokens to listeners. The campaign flag in the preferences links
 * showRedeemEntrance with later starts, where Start reads it again. Token listeners live in one
 * list outside the component, so they can subscribe before a bridge exists and stay subscribed
 * when it is replaced.
 */
#include "game/net/bridge_helper.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/prefs/pref_store.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/net/constant.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/fortune_creature.hpp"
#include "game/services/service.hpp"

namespace wumble {

namespace {

// Ids start at 1, which leaves 0 to mean no subscription. The map is ordered by id, so listeners
// are called in the order they subscribed.
struct TokenListeners {
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, BridgeHelper::TokenHandler> handlers;
};

TokenListeners& Listeners() {
    static TokenListeners listeners;
    return listeners;
}

void Show(engine::GameObject* object) {
    if (object != nullptr) {
        object->SetActive(true);
    }
}

}  // namespace

// The source is left with id 0, so its destructor cannot remove the listener that now belongs to
// this object.
BridgeHelper::TokenSubscription::TokenSubscription(TokenSubscription&& other) noexcept
    : id_(std::exchange(other.id_, 0)) {}

BridgeHelper::TokenSubscription& BridgeHelper::TokenSubscription::operator=(
    TokenSubscription&& other) noexcept {
    if (this != &other) {
        // The listener held until now is dropped first, as its id would otherwise be lost and it
        // could not be removed.
        Listeners().handlers.erase(id_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

BridgeHelper::TokenSubscription::~TokenSubscription() {
    Listeners().handlers.erase(id_);
}

BridgeHelper::TokenSubscription BridgeHelper::loadAuthorTokenSucces(TokenHandler handler) {
    TokenListeners& listeners = Listeners();
    const std::uint64_t id = listeners.nextId++;
    listeners.handlers.emplace(id, std::move(handler));
    return TokenSubscription(id);
}

void BridgeHelper::Start() {
    if (!Constant::IsOrganicCampainUser()) {
        ShowCampaignEntrances();
        EventManager::Instance().DispatchEvent(EventDefine::OnCampaignChecked, this, nullptr);
    }
    ShowFortuneEntranceIfOwned();
}

void BridgeHelper::ShowCampaignEntrances() {
    Show(RedeemEntrance.get());
    Show(FreddGotEntrance.get());
    Show(PrizeCenterEntrance.get());
}

void BridgeHelper::ShowFortuneEntranceIfOwned() {
    if (Service<FortuneCreature>::Get().hasFortuneDog()) {
        Show(FortuneDogEntrance.get());
    }
}

void BridgeHelper::loadTokenSuccess(std::string_view token) {
    // The listeners present when the message arrived; one that unsubscribes meanwhile is skipped.
    std::vector<std::uint64_t> ids;
    // Ids are collected first because a handler may add or remove listeners, which could upset a
    // loop over the map itself.
    for (const auto& [id, handler] : Listeners().handlers) {
        ids.push_back(id);
    }
    for (std::uint64_t id : ids) {
        auto& handlers = Listeners().handlers;
        if (auto it = handlers.find(id); it != handlers.end()) {
            // The copy keeps the function alive if the handler ends its own subscription while it
            // runs.
            TokenHandler handler = it->second;
            handler(token);
        }
    }
}

void BridgeHelper::RecordMediaSource(std::string_view mediaSource) {
    engine::Prefs().SetString(prefkeys::AF_MEDIA_SOURCE, mediaSource);
}

void BridgeHelper::showRedeemEntrance() {
    // The flag is saved before the event goes out, so a listener that asks IsOrganicCampainUser
    // already gets false.
    engine::Prefs().SetInt(prefkeys::KEY_NON_ORGANIC_CAMPAINUSER, 1);
    ShowCampaignEntrances();
    ShowFortuneEntranceIfOwned();
    EventManager::Instance().DispatchEvent(EventDefine::OnCampaignChecked, this, nullptr);
}

void BridgeHelper::setCashExperimentV2Type(std::string_view /*type*/) {
    Show(TestArea.get());
}

void BridgeHelper::DidReceiveLocationData(std::string_view /*lcode*/) {}

void BridgeHelper::HandlePush() {}

}  // namespace wumble
