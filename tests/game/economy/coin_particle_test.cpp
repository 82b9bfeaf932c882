/*
 * Plays a coin burst and its delayed force switch on a small scene, then checks coins, icon scale
 * and haptic pulses after set spans of time. The scene and the emitter's tweens run on separate
 * steps, so TweenFrames advances both by the same dt for each frame. The haptics double counts
 * into a fixture field that the tests read back.
 */
#include "game/economy/coin_particle.hpp"

#include <gtest/gtest.h>

#include "engine/scene/game_object.hpp"
#include "engine/tween/tween.hpp"
#include "game/board/merge_house.hpp"
#include "game/services/haptics.hpp"
#include "tests/game/economy/economy_test_support.hpp"

namespace wumble::testing {
namespace {

class CoinParticleTest : public EconomyFixture {
  protected:
    void SetUp() override {
        EconomyFixture::SetUp();
        hapticsInstalled_.Reset(haptics_);
        engine::GameObject& root = scene->CreateObject("Canvas");
        icon = &root.CreateChild("CoinIcon");
        icon->transform().worldPosition({600.0f, 80.0f});
        engine::GameObject& emitter = root.CreateChild("CoinParticle");
        emitter.transform().worldPosition({360.0f, 640.0f});
        particle = &emitter.AddComponent<CoinParticle>();
        particle->coinIcon = icon;
    }
    void TearDown() override {
        // The tweens go first, because the base TearDown resets the scene and the particle pointer
        // is no use after that.
        BoardTweens(particle->gameObject()).KillAll();
        hapticsInstalled_.End();
        EconomyFixture::TearDown();
    }

    // Frames with the board's tweens stepped, as the frame loop does.
    void TweenFrames(double seconds) {
        const float dt = 1.0f / 60.0f;
        // Adding 0.5 rounds to the nearest frame: 0.3 s gives 18 frames even if the product falls
        // just below 18.
        for (int i = 0; i < static_cast<int>(seconds * 60.0 + 0.5); ++i) {
            Frame(dt);
            BoardTweens(particle->gameObject()).Step(dt, dt);
        }
    }

    engine::GameObject* icon = nullptr;
    CoinParticle* particle = nullptr;
    int pulses = 0;

  private:
    // Counts the haptic pulses.
    struct Pulses final : Haptics {
        int& count;
        explicit Pulses(int& c) : count(c) {}
        void LightImpact() override { ++count; }
    };
    Pulses haptics_{pulses};
    ServiceHandle<Haptics> hapticsInstalled_;

  protected:
};

TEST_F(CoinParticleTest, EveryCoinReachesTheCounterAndPulsesIt) {
    EXPECT_EQ(CoinParticle::instance, particle);
    particle->coinsPerBurst = 6;
    particle->Play();
    // Coins are children of the emitter while they fly, so this count drops to 0 once the last has
    // arrived.
    EXPECT_EQ(particle->gameObject().children().size(), 6u);
    TweenFrames(0.3);
    EXPECT_EQ(particle->arrived(), 0);  // still in flight
    TweenFrames(0.65);
    EXPECT_GT(particle->arrived(), 0);
    EXPECT_GT(icon->transform().localScale().x, 1.0f);  // pulsing
    TweenFrames(1.0);
    EXPECT_EQ(particle->arrived(), 6);
    EXPECT_EQ(pulses, 6);
    EXPECT_EQ(particle->gameObject().children().size(), 0u);
    EXPECT_FLOAT_EQ(icon->transform().localScale().x, 1.0f);  // back at rest
}

TEST_F(CoinParticleTest, ForceFieldIsSwitchedOnHalfASecondLater) {
    particle->EnableForce();
    // 27 frames make 0.45 s, just short of the switch, and six more reach 0.55 s, just past it.
    TweenFrames(0.45);
    EXPECT_EQ(particle->gravity, 0.0f);
    TweenFrames(0.1);
    EXPECT_EQ(particle->gravity, 0.05f);
}

}  // namespace
}  // namespace wumble::testing
