/*
 * Runs the UI tween functions through one table, where each row says how to start a tween, how to
 * read the animated property, what value it must end on and which address stands for its target.
 * Two parameterised tests go over the same rows: one steps a tween past its end, the other kills
 * it by target before the first step. Every test builds a fresh Subject, and the parameterised
 * ones a TweenManager as well, so no tween outlasts its case. A row needs a duration of 0.5,
 * because the steps are chosen to fit it.
 */
#include "engine/ui/ui_tween.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/engine/ui/ui_test_support.hpp"

namespace engine {
namespace {

using ui_test::Box;
using ui_test::Screen;

// One object with an image and a group; each case animates one of their properties.
struct Subject {
    // Members are initialised from top to bottom and each one below uses an earlier one, so the
    // scene has to stay first and the order must not change.
    Scene scene;
    GameObject& root = Screen(scene, "Root");
    GameObject& object = Box(root, "Object", {100, 100, 50, 40});
    Image& image = *object.GetComponent<Image>();
    CanvasGroup& group = object.AddComponent<CanvasGroup>();
};

struct TweenCase {
    const char* name;
    std::function<TweenHandle(TweenManager&, Subject&)> start;
    // Returns the property as a list of floats, so that one comparison loop serves scalars,
    // vectors and colours. The length must match that of the end values.
    std::function<std::vector<float>(Subject&)> read;
    std::vector<float> end;
    // The address handed to KillTarget: the transform's own for the movement tweens, and the
    // result of TweenTargetOf for the components.
    std::function<const void*(Subject&)> target;
};

const void* TransformOf(Subject& s) {
    return &s.object.transform();
}

class UiTweenTest : public ::testing::TestWithParam<TweenCase> {};

TEST_P(UiTweenTest, ReachesTheEndValue) {
    const TweenCase& c = GetParam();
    Subject s;
    TweenManager tweens;
    c.start(tweens, s);
    // A step of 0.25 is half of the 0.5 duration. The next step of 0.5 brings the total to 0.75,
    // so the tween must stop on its end value and not run beyond it.
    tweens.Step(0.25f, 0.25f);
    const std::vector<float> halfway = c.read(s);
    tweens.Step(0.5f, 0.5f);
    const std::vector<float> done = c.read(s);
    ASSERT_EQ(done.size(), c.end.size());
    bool moved = false;
    for (std::size_t i = 0; i < done.size(); ++i) {
        EXPECT_NEAR(done[i], c.end[i], 1e-4) << "component " << i;
        // One component that differs from its final value at the halfway point is enough. A tween
        // that jumped straight to its end would leave this false.
        moved = moved || halfway[i] != done[i];
    }
    EXPECT_TRUE(moved) << "the value was still on its way halfway through";
    // A finished tween must also have left the manager.
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// The tween is killed before it has been stepped, and the step that follows is twice its duration.
// The values are compared exactly, since nothing may have written to the property.
TEST_P(UiTweenTest, KillingItsTargetStopsIt) {
    const TweenCase& c = GetParam();
    Subject s;
    TweenManager tweens;
    const std::vector<float> before = c.read(s);
    c.start(tweens, s);
    tweens.KillTarget(c.target(s));
    tweens.Step(1.0f, 1.0f);
    EXPECT_EQ(c.read(s), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UiTweenTest,
    ::testing::Values(
        TweenCase{"AnchorPos",
                  [](TweenManager& m, Subject& s) {
                      return DOAnchorPos(m, s.object.transform(), {10, 20}, 0.5f);
                  },
                  [](Subject& s) {
                      const Vec2 p = s.object.transform().anchoredPosition();
                      return std::vector<float>{p.x, p.y};
                  },
                  {10, 20},
                  TransformOf},
        TweenCase{"Move",
                  [](TweenManager& m, Subject& s) {
                      return DOMove(m, s.object.transform(), {300, 400}, 0.5f);
                  },
                  [](Subject& s) {
                      const Vec2 p = s.object.transform().worldPosition();
                      return std::vector<float>{p.x, p.y};
                  },
                  {300, 400},
                  TransformOf},
        TweenCase{"UniformScale",
                  [](TweenManager& m, Subject& s) {
                      return DOScale(m, s.object.transform(), 1.3f, 0.5f);
                  },
                  [](Subject& s) {
                      const Vec2 v = s.object.transform().localScale();
                      return std::vector<float>{v.x, v.y};
                  },
                  {1.3f, 1.3f},
                  TransformOf},
        TweenCase{"Rotate",
                  [](TweenManager& m, Subject& s) {
                      return DORotate(m, s.object.transform(), -10, 0.5f);
                  },
                  [](Subject& s) { return std::vector<float>{s.object.transform().rotation()}; },
                  {-10},
                  TransformOf},
        TweenCase{"Size",
                  [](TweenManager& m, Subject& s) {
                      return DOSize(m, s.object.transform(), {80, 10}, 0.5f);
                  },
                  [](Subject& s) {
                      const Vec2 v = s.object.transform().size();
                      return std::vector<float>{v.x, v.y};
                  },
                  {80, 10},
                  TransformOf},
        TweenCase{"FadeGraphic",
                  [](TweenManager& m, Subject& s) { return DOFade(m, s.image, 0.6f, 0.5f); },
                  [](Subject& s) { return std::vector<float>{s.image.alpha()}; },
                  {0.6f},
                  [](Subject& s) { return TweenTargetOf(s.image); }},
        TweenCase{"FadeGroup",
                  [](TweenManager& m, Subject& s) { return DOFade(m, s.group, 0.0f, 0.5f); },
                  [](Subject& s) { return std::vector<float>{s.group.alpha()}; },
                  {0.0f},
                  [](Subject& s) { return TweenTargetOf(s.group); }},
        TweenCase{"Color",
                  [](TweenManager& m, Subject& s) {
                      return DOColor(m, s.image, {0.2f, 0.4f, 0.6f, 0.8f}, 0.5f);
                  },
                  [](Subject& s) {
                      const Color c = s.image.color();
                      return std::vector<float>{c.r, c.g, c.b, c.a};
                  },
                  {0.2f, 0.4f, 0.6f, 0.8f},
                  [](Subject& s) { return TweenTargetOf(s.image); }},
        TweenCase{"FillAmount",
                  [](TweenManager& m, Subject& s) { return DOFillAmount(m, s.image, 0.25f, 0.5f); },
                  [](Subject& s) { return std::vector<float>{s.image.fillAmount()}; },
                  {0.25f},
                  [](Subject& s) { return TweenTargetOf(s.image); }}),
    ui_test::CaseName);

TEST(UiTweenTargetTest, ComponentTargetIsTheAddressTheSceneReleases) {
    // The frame loop kills tweens by the components' addresses as the scene holds them.
    Subject s;
    // Box adds the Image before the CanvasGroup is created, so the first component is the image.
    // Adding another component ahead of it would make this compare the wrong one.
    const Component* asComponent = s.object.components().front().get();
    EXPECT_EQ(TweenTargetOf(s.image), static_cast<const void*>(asComponent));
}

}  // namespace
}  // namespace engine
