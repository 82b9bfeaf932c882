#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/bitmap.hpp"
#include "engine/ui/graphic.hpp"
#include "game/art/art.hpp"
#include "game/board/level_progress.hpp"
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

// The extra-slot dialog drawn with the game's art: its texts stand out from the light panel as
// the notice dialog's do.
TEST_F(BoardScene, TheExtraSlotDialogsTextsAreLegibleOnItsPanel) {
    RegisterAllSprites();
    Build();
    root().Find("ADUpgradeSlotDialog")->GetComponent<ADUpgradeSlotDialog>()->Show();
    Frames(2);
    const engine::Bitmap& frame = runtime().RenderFrame();
    // The panel between the body text and the button, where nothing else is drawn.
    const engine::Rect body =
        root().Find("ADUpgradeSlotDialog/panel/Frame/Body")->transform().WorldRect();
    const engine::Pixel panel = frame.row(static_cast<int>(body.y + body.height + 20))[360];
    const double background = Luminance(panel.r / 255.0, panel.g / 255.0, panel.b / 255.0);
    EXPECT_GT(background, 0.6);  // the light panel
    for (const char* path :
         {"ADUpgradeSlotDialog/panel/Frame/Title", "ADUpgradeSlotDialog/panel/Frame/Body"}) {
        SCOPED_TRACE(path);
        const engine::Color ink = root().Find(path)->GetComponent<engine::Text>()->color();
        EXPECT_GE(Contrast(Luminance(ink.r, ink.g, ink.b), background), 4.5);
    }
}

}  // namespace
}  // namespace wumble::testing
