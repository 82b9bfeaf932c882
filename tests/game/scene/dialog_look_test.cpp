#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/bitmap.hpp"
#include "engine/ui/graphic.hpp"
#include "game/art/art.hpp"
#include "game/board/level_progress.hpp"
#include "game/economy/gain_gold_ui.hpp"
#include "tests/game/board/board_fixture.hpp"

namespace wumble::testing {
namespace {

// Relative luminance of an sRGB colour (channels 0..1).
double Luminance(double r, double g, double b) {
    const auto linear = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
}

// The contrast ratio of two luminances (1 to 21); 4.5 is the usual floor for body text.
double Contrast(double a, double b) {
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A dialog drawn with the game's art, its texts on the light panel, and where the bare panel
// shows: just below `clearBelow`, where nothing else is drawn.
struct LegibleCase {
    const char* dialog;
    void (*open)(engine::GameObject& root);
    const char* clearBelow;
    std::vector<const char*> texts;
};

void PrintTo(const LegibleCase& c, std::ostream* os) {
    *os << c.dialog;
}

class DialogLook : public BoardScene, public ::testing::WithParamInterface<LegibleCase> {};

// The dialog's texts stand out from its light panel as the notice dialog's do.
TEST_P(DialogLook, TextsAreLegibleOnThePanel) {
    const LegibleCase& c = GetParam();
    RegisterAllSprites();
    Build();
    c.open(root());
    Frames(2);
    const engine::Bitmap& frame = runtime().RenderFrame();
    const engine::Rect clear = root().Find(c.clearBelow)->transform().WorldRect();
    const engine::Pixel panel = frame.row(static_cast<int>(clear.y + clear.height + 20))[360];
    const double background = Luminance(panel.r / 255.0, panel.g / 255.0, panel.b / 255.0);
    EXPECT_GT(background, 0.6);  // the light panel
    for (const char* path : c.texts) {
        SCOPED_TRACE(path);
        const engine::Text* text = root().Find(path)->GetComponent<engine::Text>();
        ASSERT_NE(text, nullptr);
        const engine::Color ink = text->color();
        EXPECT_GE(Contrast(Luminance(ink.r, ink.g, ink.b), background), 4.5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogLook,
    ::testing::Values(
        LegibleCase{
            "ExtraSlot",
            [](engine::GameObject& root) {
                root.Find("ADUpgradeSlotDialog")->GetComponent<ADUpgradeSlotDialog>()->Show();
            },
            "ADUpgradeSlotDialog/panel/Frame/Body",
            {"ADUpgradeSlotDialog/panel/Frame/Title", "ADUpgradeSlotDialog/panel/Frame/Body"}},
        LegibleCase{"RandomRewards",
                    [](engine::GameObject& root) {
                        root.Find("GainGoldUI")->GetComponent<GainGoldUI>()->OpenGainGoldUI(12.5f);
                    },
                    "GainGoldUI/Frame/balanceText",
                    {"GainGoldUI/Frame/titleText", "GainGoldUI/Frame/winText",
                     "GainGoldUI/Frame/balanceText"}}),
    [](const ::testing::TestParamInfo<LegibleCase>& test) {
        return std::string(test.param.dialog);
    });

}  // namespace
}  // namespace wumble::testing
