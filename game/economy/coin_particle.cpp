/*
 * Plays a burst of coins flying to the counter icon. Play creates the coins as children and gives
 * each a delayed move tween, whose completion calls OnArrive to remove the coin and pulse the
 * icon.
 */
#include "game/economy/coin_particle.hpp"

#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/ui_tween.hpp"
#include "game/board/merge_house.hpp"
#include "game/services/haptics.hpp"
#include "game/services/service.hpp"

namespace wumble {

void CoinParticle::Awake() {
    instance = this;
}

void CoinParticle::OnDestroy() {
    // The pulse scales coinIcon rather than this object, so it is stopped explicitly.
    pulse_.Kill();
    if (instance == this) {
        instance = nullptr;
    }
}

void CoinParticle::Play() {
    if (coinIcon == nullptr) {
        return;
    }
    engine::TweenManager& tweens = BoardTweens(gameObject());
    const engine::Vec2 target = coinIcon->transform().worldPosition();
    // Ten coins over 0.3 seconds have nine gaps of about 0.033 seconds. A single coin gets no gap,
    // which avoids a division by zero.
    const float gap =
        coinsPerBurst > 1 ? spreadSeconds / static_cast<float>(coinsPerBurst - 1) : 0.0f;
    for (std::int32_t i = 0; i < coinsPerBurst; ++i) {
        engine::GameObject& coin = gameObject().CreateChild("Coin");
        coin.AddComponent<engine::Image>().raycastTarget(false);
        coin.transform().worldPosition(transform().worldPosition());
        engine::GameObject* flying = &coin;
        engine::DOMove(tweens, coin.transform(), target, flightSeconds)
            .SetDelay(gap * static_cast<float>(i))
            .SetEase(engine::Ease::InQuad)
            .OnComplete([this, flying] { OnArrive(*flying); });
    }
}

void CoinParticle::OnArrive(engine::GameObject& coin) {
    ++arrived_;
    Service<Haptics>::Get().LightImpact();
    engine::Destroy(coin);
    // The icon may go while coins are in flight; the coin is already counted and destroyed by
    // then, and only the pulse is left out.
    if (coinIcon == nullptr) {
        return;
    }
    // One pulse at a time: a new arrival restarts it from the resting scale.
    pulse_.Kill();
    engine::RectTransform& icon = coinIcon->transform();
    icon.localScale({1.0f, 1.0f});
    // The way back counts as the second loop, so the pulse takes 0.2 seconds in all and ends at
    // scale 1.
    pulse_ = engine::DOScale(BoardTweens(gameObject()), icon, kIconPulseScale, kIconPulseSeconds)
                 .SetLoops(2, engine::LoopType::Yoyo);
}

void CoinParticle::EnableForce() {
    StartRoutine(ForceAfterDelay());
}

engine::Routine CoinParticle::ForceAfterDelay() {
    co_await engine::WaitForSeconds(kForceDelaySeconds);
    gravity = kForceGravity;
}

}  // namespace wumble
