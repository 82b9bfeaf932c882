/*
 * Pins down the arithmetic that fits the interface and the board camera to a screen, first as
 * plain functions and then in a running game. The table tests call the static rules of
 * CameraScaler, CanvasScalerAdapt, CanvasScaler and Lerpos directly. ScreenAdaptationTest opens a
 * virtual window of a given size and follows the result from the interface size to the root
 * objects, the camera and the board's scale and offset. Changes take effect as frames are stepped,
 * and the fitted camera is also published in the static MainCamera::state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "game/ui/screen_adapter.hpp"

namespace wumble {
namespace {

// With maintainWidth the size is 2.5 / aspect but at least 4.25, and y rises by adaptPosition
// times what is missing to 5. At 0.5625 this gives 4.444 and a rise of 0.556, so y goes from 1 to
// 1.556. At 0.75 the quotient 3.33 is below the floor, so the size is 4.25 and y becomes 1.75.
TEST(CameraScalerRule, FitsTheBoardToTheAspectRatio) {
    struct Case {
        const char* shape;
        float aspect;
        bool maintainWidth;
        int adaptPosition;
        float size;
        float x;
        float y;
    };
    const CameraState start{0.5f, 1.0f, -10.0f, 5.0f};
    const Case cases[] = {
        // Tall phones keep the board's width: 2.5 / aspect.
        {"2:1 phone", 0.5f, true, 1, 5.0f, 0.5f, 1.0f},
        {"16:9 phone", 0.5625f, true, 1, 4.4444447f, 0.5f, 1.5555553f},
        {"19.5:9 phone", 0.4615385f, true, 0, 5.4166665f, 0.5f, 1.0f},
        // Wide screens stop at the floor of 4.25 and rise by what is left to 5.
        {"4:3 tablet", 0.75f, true, 1, 4.25f, 0.5f, 1.75f},
        {"4:3 tablet, no shift", 0.75f, true, 0, 4.25f, 0.5f, 1.0f},
        {"square", 1.0f, true, 1, 4.25f, 0.5f, 1.75f},
        // Without maintainWidth the size stays and only x moves.
        {"4:3, height kept", 0.75f, false, 1, 5.0f, 0.5f + (2.5f - 3.75f), 1.0f},
        {"2:1, height kept", 0.5f, false, 1, 5.0f, 0.5f, 1.0f},
        {"2:1, height kept, no shift", 0.5f, false, 0, 5.0f, 0.5f, 1.0f},
        // A shape without area changes nothing.
        {"no area", 0.0f, true, 1, 5.0f, 0.5f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        const CameraState camera =
            CameraScaler::Adapt(start, c.aspect, c.maintainWidth, c.adaptPosition);
        EXPECT_NEAR(camera.orthographicSize, c.size, 1e-5);
        EXPECT_NEAR(camera.x, c.x, 1e-5);
        EXPECT_NEAR(camera.y, c.y, 1e-5);
        // Depth is no part of the fit, so z must come through unchanged in every case.
        EXPECT_FLOAT_EQ(camera.z, start.z);
    }
}

TEST(CanvasScalerAdaptRule, PhonesAndTabletsMatchDifferently) {
    struct Case {
        float width;
        float height;
        float expected;
    };
    const float phone = 0.0f;
    const float pad = 0.5f;
    // The border is a width of two thirds of the height, and the border itself still counts as a
    // phone: 800 by 1200 is one, 801 by 1200 is not. A landscape window takes the tablet value,
    // and an empty screen falls back to the phone value.
    for (const Case c :
         {Case{1080, 1920, phone}, Case{1080, 2340, phone}, Case{800, 1200, phone},
          Case{801, 1200, pad}, Case{1536, 2048, pad}, Case{1920, 1080, pad}, Case{0, 0, phone}}) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        EXPECT_FLOAT_EQ(CanvasScalerAdapt::MatchFor({c.width, c.height}, phone, pad), c.expected);
    }
}

TEST(CanvasScalerRule, InterfaceSizeForTheScreen) {
    struct Case {
        float width;
        float height;
        float match;
        float expectedWidth;
        float expectedHeight;
    };
    // The scale blends width / 720 and height / 1280 as powers weighted by the match. For 1536 by
    // 2048 at 0.5 that is the square root of 2.133 times 1.6, about 1.848, and 1536 / 1.848 gives
    // 831.4. A 1280 by 720 window is first cut to its 540 by 720 part, which has the tablet's
    // shape and so ends at the same interface size.
    const Case cases[] = {
        {1080, 1920, 0.0f, 720, 1280},  // the reference shape at any size
        {1080, 2340, 0.0f, 720, 1560},  // a tall phone keeps the width, gains height
        {1080, 2340, 1.0f, 590.7692f, 1280},
        {1536, 2048, 0.5f, 831.3844f, 1108.5125f},  // a tablet meets both halfway
        {1536, 2048, 1.0f, 960, 1280},
        {0, 2048, 0.5f, 720, 1280},     // no screen: the reference
        {1536, 2048, 7.0f, 960, 1280},  // a match beyond 1 counts as 1
        // Wider than an upright tablet (landscape windows): the interface of the widest 3:4 part.
        {1280, 720, 0.5f, 831.3844f, 1108.5125f},
        {2048, 1536, 0.5f, 831.3844f, 1108.5125f},
        {1280, 720, 0.0f, 720, 960},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " match " +
                     std::to_string(c.match));
        const engine::Vec2 size =
            CanvasScaler::CanvasSize({c.width, c.height}, kReferenceResolution, c.match);
        EXPECT_NEAR(size.x, c.expectedWidth, 0.01);
        EXPECT_NEAR(size.y, c.expectedHeight, 0.01);
    }
}

// The height runs from min to max as (size - 4.65) * multiplier goes from 0 to 1, and is clamped
// outside that range. A size of 4.9 with multiplier 2 gives 0.25 * 2 = 0.5 and so 60, halfway
// between 10 and 110.
TEST(LerposRule, HeightFollowsTheCameraSize) {
    struct Case {
        float size;
        float multiplier;
        float expected;
    };
    // min 10, max 110.
    for (const Case c :
         {Case{4.25f, 1, 10}, Case{4.65f, 1, 10}, Case{5.15f, 1, 60}, Case{5.65f, 1, 110},
          Case{9.0f, 1, 110}, Case{4.9f, 2, 60}, Case{5.0f, 0, 10}}) {
        SCOPED_TRACE(c.size);
        EXPECT_NEAR(Lerpos::Height(c.size, 10, 110, c.multiplier), c.expected, 1e-3);
    }
}

// The whole chain in a running game: screen → interface size → roots → board camera.
class ScreenAdaptationTest : public ::testing::Test {
  protected:
    // Builds a new game for one screen, so a test may call it several times; home_, fixed_ and
    // camera_ then point into the latest scene. Home has the reference size and should follow the
    // interface, while Fixed is the counterexample. The frames at the end let the new size pass
    // through the chain, since the camera picks up a changed interface size a frame later.
    void Run(int screenWidth, int screenHeight, int adaptPosition) {
        engine::Time::Instance().Reset();
        engine::RuntimeOptions options;
        options.virtualClock = true;
        options.windowWidth = screenWidth;
        options.windowHeight = screenHeight;
        runtime_ = std::make_unique<engine::Runtime>(options);
        engine::Scene& scene = runtime_->scene();
        home_ = &scene.CreateObject("Home");
        home_->transform().anchors({0, 0}, {0, 0});
        home_->transform().pivot({0, 0});
        home_->transform().size(kReferenceResolution);
        fixed_ = &scene.CreateObject("Fixed");
        fixed_->transform().size({100, 100});
        engine::GameObject& board = home_->CreateChild("Board");
        board.transform().Stretch();
        camera_ = &board.AddComponent<CameraScaler>();
        camera_->adaptPosition = adaptPosition;
        InstallScreenAdaptation(scene);
        for (int i = 0; i < 3; ++i) {
            runtime_->StepVirtualFrame();
        }
    }

    std::unique_ptr<engine::Runtime> runtime_;
    engine::GameObject* home_ = nullptr;
    engine::GameObject* fixed_ = nullptr;
    CameraScaler* camera_ = nullptr;
};

TEST_F(ScreenAdaptationTest, ScreensOfEveryShape) {
    struct Case {
        const char* shape;
        int width;
        int height;
        int adaptPosition;
        engine::Vec2 design;
        float cameraSize;
        float boardScale;
        float boardShiftDown;  // interface units
    };
    // The board scale is the interface height divided by twice the camera size, and then by the
    // 144 interface units that one world unit takes at scale 1. On the tablet 1108.5 / 8.5 is
    // 130.4 units, so the scale is 0.906 and a rise of 0.75 moves the board down by 97.8. On the
    // 16:9 phone 1280 / 8.889 is 144, which leaves the scale at 1 and the shift at 80.
    const Case cases[] = {
        {"16:9 phone", 1080, 1920, 1, {720, 1280}, 4.4444447f, 1.0f, 0.5555553f * 144.0f},
        {"19.5:9 phone", 1080, 2340, 0, {720, 1560}, 5.4166665f, 1.0f, 0.0f},
        // 4:3: the interface meets width and height halfway, the board shrinks to show 8.5
        // world units of height and moves down by the camera's rise of 0.75.
        {"4:3 tablet",
         1536,
         2048,
         1,
         {831.3844f, 1108.5125f},
         4.25f,
         1108.5125f / 8.5f / 144.0f,
         0.75f * 1108.5125f / 8.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        Run(c.width, c.height, c.adaptPosition);
        const engine::Vec2 design = runtime_->options().designSize;
        EXPECT_NEAR(design.x, c.design.x, 0.01);
        EXPECT_NEAR(design.y, c.design.y, 0.01);
        // Screen-filling roots take the new size; others keep theirs.
        EXPECT_EQ(home_->transform().size(), design);
        EXPECT_EQ(fixed_->transform().size(), (engine::Vec2{100, 100}));
        EXPECT_NEAR(camera_->camera.orthographicSize, c.cameraSize, 1e-4);
        // The component's own camera and the shared state must agree, as other code can read the
        // shared one.
        EXPECT_NEAR(MainCamera::state.orthographicSize, c.cameraSize, 1e-4);
        const engine::RectTransform& board = camera_->transform();
        EXPECT_NEAR(board.localScale().x, c.boardScale, 1e-4);
        EXPECT_NEAR(board.localScale().y, c.boardScale, 1e-4);
        EXPECT_NEAR(board.anchoredPosition().y, c.boardShiftDown, 0.01);
        // The board's world is the reference area around the interface's centre.
        EXPECT_EQ(board.size(), kReferenceResolution);
        EXPECT_NEAR(board.WorldCenter().x, design.x / 2, 0.01);
    }
}

TEST_F(ScreenAdaptationTest, ScreensMadeLaterAtTheReferenceSizeFillTheInterface) {
    Run(1080, 2340, 0);
    engine::GameObject& late = runtime_->scene().CreateObject("LateCanvas");
    late.transform().size(kReferenceResolution);
    // Matches the reference in width but not in height, so it must not be taken for a
    // screen-filling root.
    engine::GameObject& small = runtime_->scene().CreateObject("Badge");
    small.transform().size({720, 100});
    runtime_->StepVirtualFrame();
    EXPECT_EQ(late.transform().size(), (engine::Vec2{720, 1560}));
    EXPECT_EQ(small.transform().size(), (engine::Vec2{720, 100}));
}

TEST_F(ScreenAdaptationTest, ChangesAreFollowedOnTheNextFrame) {
    Run(1536, 2048, 1);
    EXPECT_NEAR(camera_->camera.orthographicSize, 4.25f, 1e-4);
    // A new match: the interface is sized again from the same screen.
    InstallScreenAdaptation(runtime_->scene()).matchWidthOrHeight = 1.0f;
    // With the match at 1 the height alone decides: 2048 / 1280 is 1.6, and 1536 / 1.6 gives a
    // width of 960.
    runtime_->StepVirtualFrame();
    EXPECT_NEAR(runtime_->options().designSize.x, 960.0f, 0.01);
    EXPECT_EQ(home_->transform().size(), (engine::Vec2{960, 1280}));
    // A new interface size reaches the camera at the next frame.
    runtime_->SetDesignSize({720, 1440});
    runtime_->StepVirtualFrame();
    // The aspect 720 / 1440 is 0.5, so the camera size is 2.5 / 0.5 = 5. Nothing is missing to 5,
    // hence no shift, and 1440 / 10 is the full 144 units, hence scale 1.
    EXPECT_NEAR(camera_->camera.orthographicSize, 5.0f, 1e-4);
    EXPECT_NEAR(camera_->transform().localScale().x, 1.0f, 1e-4);
    EXPECT_NEAR(camera_->transform().anchoredPosition().y, 0.0f, 1e-3);
}

TEST_F(ScreenAdaptationTest, LerposReadsTheFittedCamera) {
    Run(1080, 2340, 0);  // camera size 5.4166665
    engine::GameObject& marker = home_->CreateChild("Marker");
    auto& lerpos = marker.AddComponent<Lerpos>();
    lerpos.min = 0;
    lerpos.max = 100;
    lerpos.multiplier = 1;
    runtime_->StepVirtualFrame();
    // The marker is given no camera, so its height has to come from the fitted one: (5.4167 -
    // 4.65) * 100 is about 76.7, below the clamp at 100. The sign is negative because y grows
    // downwards and the height is meant to lift the marker.
    EXPECT_NEAR(marker.transform().anchoredPosition().y, -(5.4166665f - 4.65f) * 100, 0.01);
    EXPECT_FLOAT_EQ(marker.transform().anchoredPosition().x, 0.0f);
}

}  // namespace
}  // namespace wumble
