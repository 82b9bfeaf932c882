/*
 * Builds the launch page's object tree in code and offers it as a scene template. BuildLaunchPage
 * registers the template when needed, instantiates it, passes in the coin manager object and then
 * activates the root, which BuildLaunch has left inactive. BuildLaunch adds the LaunchPage
 * component before any widget, so that the consent block and the progress bar can bind their
 * buttons to it and store their objects in its fields.
 */
#include "game/scene/launch_screen.hpp"

#include <string>

#include "engine/render/color.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "game/art/sprite_paths.hpp"
#include "game/launch/launch_page.hpp"
#include "game/scene/scene_looks.hpp"
#include "game/scene/scene_settings.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble::scene {

namespace {

using engine::Color;
using engine::GameObject;

constexpr Color kCover = Color::Hex(0x6fc2b4);
// Height of the bar's inner part. The frame around it is 12 larger both ways, which leaves 6 on
// each side: 34 inside, 46 outside.
constexpr float kBarHeight = 34.0f;

// Needs a page that already exists, because each button is bound to one of its methods. The links
// and the decline button are children of one object, so switching that object off hides the whole
// block.
void BuildConsent(GameObject& panel, launch::LaunchPage& page) {
    GameObject& consent = panel.CreateChild("privacyText", {0.5f, 1}, kConsentPosition, {640, 230});
    ui::AddLabel(consent.CreateChild("Text", {0.5f, 0}, {0, 40}, {640, 80}),
                 "By playing you accept our Privacy Policy and User Agreement.", Fixed(26));
    GameObject& privacy = consent.CreateChild("PrivacyPolicy", {0.5f, 0}, {-150, 115}, {280, 56});
    ui::AddLabel(privacy, "Privacy Policy", Fixed(26, Color::Hex(0xfff3b0)));
    // The image has alpha 0: it shows nothing, but it gives the button a graphic as large as the
    // link's 280 by 56 box.
    ui::AddButton<&launch::LaunchPage::OnClickPrivacyPolicy>(
        privacy, page, &ui::AddImage(privacy, "", {.color = Color{1, 1, 1, 0}}));
    GameObject& eula = consent.CreateChild("EULA", {0.5f, 0}, {150, 115}, {280, 56});
    ui::AddLabel(eula, "User Agreement", Fixed(26, Color::Hex(0xfff3b0)));
    ui::AddButton<&launch::LaunchPage::OnClickEULA>(
        eula, page, &ui::AddImage(eula, "", {.color = Color{1, 1, 1, 0}}));
    GameObject& decline = ui::AddPanel(consent, "Decline", {0.5f, 1}, {0, -35}, {220, 60},
                                       sprites::kButtonGrey, kFrameLook);
    ui::AddLabel(ui::Fill(decline, "Text"), "Decline", Fixed(26));
    ui::AddButton<&launch::LaunchPage::OnDeclineClicked>(decline, page,
                                                         decline.GetComponent<engine::Image>());
    page.privacyText = &consent;
}

// The mask and the fill start with width 0 and a pivot on their left edge, so a width set later
// grows to the right from a fixed edge.
void BuildBar(GameObject& panel, launch::LaunchPage& page) {
    GameObject& barObject = panel.CreateChild("launchProgress", {0.5f, 1}, kLaunchBarPosition,
                                              {kLaunchBarLength + 12, kBarHeight + 12});
    ui::AddImage(barObject, sprites::kExpBarBack, kFrameDecoration);
    auto& bar = barObject.AddComponent<launch::LaunchProgress>();
    // The offset of 6 is half of the 12 added to the frame's length, so a full bar ends 6 short of
    // the right edge as well.
    GameObject& mask = barObject.CreateChild("mask", {0, 0.5f}, {6, 0}, {0, kBarHeight});
    mask.transform().pivot({0, 0.5f});
    ui::AddImage(mask, "", {.color = Color{1, 1, 1, 0.35f}, .hits = false});
    GameObject& fill = mask.CreateChild("progressFg", {0, 0.5f}, {0, 0}, {0, kBarHeight});
    fill.transform().pivot({0, 0.5f});
    ui::AddImage(fill, sprites::kExpBarFill, kDecoration);
    bar.progressFg = &fill;
    bar.mask = &mask;
    // The inner length, without the frame's extra 12; a larger value would run over the frame.
    bar.maxLength = kLaunchBarLength;

    // A child of the bar, so the spinner and its text disappear together with it.
    GameObject& loadingRow = barObject.CreateChild("LoadingUI", {0.5f, 0}, {0, -40}, {300, 48});
    GameObject& spinner = loadingRow.CreateChild("loading", {0, 0.5f}, {24, 0}, {40, 40});
    ui::AddImage(spinner, sprites::kStar, kDecoration);
    loadingRow.AddComponent<launch::LoadingUI>().loading = &spinner;
    ui::AddLabel(loadingRow.CreateChild("Text", {0.5f, 0.5f}, {30, 0}, {220, 44}), "Loading...",
                 Fixed(28));
    page.launchProgress = &bar;
}

void BuildLaunch(GameObject& root) {
    root.name(std::string(kLaunchTemplate));
    auto& t = root.transform();
    // Both anchors and the pivot are at the top left corner, so the size below is the real size
    // and does not stretch with a parent.
    t.anchors({0, 0}, {0, 0});
    t.pivot({0, 0});
    t.size(kDesignSize);
    // A canvas of its own lets the page be sorted as a whole against the main scene's canvas.
    root.AddComponent<engine::Canvas>().sortingOrder(kLaunchPageSortingOrder);
    // Inactive until its references are set, so that its Awake sees them.
    root.SetActive(false);
    auto& page = root.AddComponent<launch::LaunchPage>();

    // The cover catches the pointer, so nothing below reacts while the page is up.
    GameObject& panel = ui::Fill(root, "panel");
    ui::AddImage(panel, sprites::kMainBackground, {.color = kCover});
    GameObject& title = panel.CreateChild("Title", {0.5f, 0}, {0, 300}, {640, 140});
    ui::AddText(title, "Wumble", Bold(110));
    ui::AddPanel(panel, "Creature", {0.5f, 0.5f}, {0, -60}, {300, 300},
                 sprites::CreaturePath(sprites::kLaunchCreatureLevel),
                 {.preserveAspect = true, .hits = false});

    GameObject& play = ui::AddPanel(panel, "playButton", {0.5f, 1}, kPlayButtonPosition, {300, 100},
                                    sprites::kButtonGreen, kFrameLook);
    ui::AddLabel(ui::Fill(play, "Text"), "Play", Fixed(40));
    page.playButton = &ui::AddButton<&launch::LaunchPage::OnAcceptClicked>(
        play, page, play.GetComponent<engine::Image>());

    // Both helpers write into `page`, so they can run only after the component has been added
    // above.
    BuildConsent(panel, page);
    BuildBar(panel, page);
    page.panel = &panel;
}

}  // namespace

// May be called repeatedly: a template that is already known is left as it is.
void RegisterLaunchTemplate(engine::Scene& scene) {
    if (!scene.HasTemplate(kLaunchTemplate)) {
        scene.RegisterTemplate(std::string(kLaunchTemplate), BuildLaunch);
    }
}

engine::GameObject& BuildLaunchPage(engine::Scene& scene, engine::GameObject* coinManager) {
    RegisterLaunchTemplate(scene);
    GameObject& root = *scene.Instantiate(kLaunchTemplate);
    // Done while the root is still inactive, so the page has this reference too before it wakes.
    // With null the field keeps its default.
    if (coinManager != nullptr) {
        root.GetComponent<launch::LaunchPage>()->coinManager = coinManager;
    }
    root.SetActive(true);
    return root;
}

}  // namespace wumble::scene
