/*
 * Builds the settings page, its country chooser and the gear that opens it, object by object in
 * code, and wires them to the components that run them. InstallSettingsPage makes the root with
 * its SettingsUI first, so that the rows and buttons made after it can bind their taps to that
 * component and hand it their switches and texts. The chooser comes last, and then the page is
 * hidden. The scene's row template has to be registered before the chooser exists. The page and
 * the chooser are each found again through one shared reference, which is what lets a repeated
 * install answer the existing page.
 */
#include "game/ui/settings_page.hpp"

#include <functional>
#include <string>
#include <utility>

#include "engine/render/color.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/signal.hpp"
#include "game/art/sprite_paths.hpp"
#include "game/data/static_data_getter.hpp"
#include "game/ui/base_dialog.hpp"
#include "game/ui/localization.hpp"
#include "game/ui/screen_adapter.hpp"
#include "game/ui/settings_ui.hpp"
#include "game/ui/toast_utils.hpp"
#include "game/ui/ui_components.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Above the home screen (0), below the dialogs (100): a dialog opened from the page shows on
// top of it.
constexpr int kSettingsSortingOrder = 90;
// The page's root is named after its component.
constexpr std::string_view kPageName = "SettingsUI";
// Both the template's key in the scene and the name given to the root of each row built from it.
constexpr std::string_view kLanguageItem = "LanguageItem";

const Color kInk = Color::Hex(0x4a3222);
const Color kOutline = Color::Hex(0x3b2a1a);

// Shows the chosen country's code, following later choices.
class CountryLabel final : public engine::Component {
  public:
    // Set by InstallSettingsPage to the caption of the country button; while it is unset or its
    // text is gone, Update does nothing.
    engine::WeakRef<engine::Text> text;
    void Update() override {
        if (engine::Text* t = text.get()) {
            std::string country = StaticDataGetter::GetCountry();
            // The country is polled, so no one has to announce a change; comparing first means the
            // text is set only when the code really differs.
            if (t->text() != country) {
                t->text(std::move(country));
            }
        }
    }
};

// The result can be null when the sprite is not there, so callers test it before copying from it.
const engine::Sprite* Sprite(std::string_view path) {
    return engine::Resources::Instance().LoadSprite(path);
}

// The page's pictures are nine-sliced; without its sprite a picture shows `missing`.
engine::Image& AddImage(GameObject& object, std::string_view path, Color missing) {
    return ui::AddImage(object, path, {.missing = missing, .sliced = true});
}

// The look of the page's labels: bold on one line.
ui::TextLook Label(float size, engine::TextAnchor alignment, Color color) {
    return {.size = size, .alignment = alignment, .color = color, .bold = true, .wrap = false};
}

// A button with a picture and a translated caption.
GameObject& TextButton(GameObject& parent, std::string name, std::string_view sprite,
                       std::string key, Vec2 anchor, Vec2 position, Vec2 size,
                       std::function<void()> action) {
    // The button is the picture's own object, and its caption is a child that must keep the name
    // "Text": InstallSettingsPage looks it up by that name for the country button.
    GameObject& button = parent.CreateChild(std::move(name), anchor, position, size);
    AddImage(button, sprite, Color::Hex(0x4aa3df));
    button.AddComponent<ButtonScale>();
    ui::AddButton(button, std::move(action));
    ui::TextLook look = Label(28, engine::TextAnchor::MiddleCenter, Color::White());
    look.outline = engine::TextOutline{kOutline, 2.0f};
    look.minSize = 16;
    ui::AddLabel(ui::Fill(button, "Text", {-16, -8}), std::move(key), look);
    return button;
}

// One row of the page: a caption on the left, a switch on the right.
Switch& SwitchRow(GameObject& rows, std::string name, std::string switchName, std::string key,
                  std::function<void()> action) {
    // `rows` must already carry its layout group, because the caption is given that group below.
    // InstallSettingsPage therefore adds the group before it makes the first row.
    auto* layout = rows.GetComponent<engine::LayoutGroup>();
    GameObject& row = rows.CreateChild(std::move(name));
    // Only a size is given: the position comes from the layout group. Four rows of 88 with three
    // gaps of 8 take 376 of the 400 units the list is high, so a fifth row would need a taller
    // list.
    row.transform().size({520, 88});
    GameObject& caption = row.CreateChild("Text", {0, 0.5f}, {150, 0}, {300, 60});
    ui::AddLabel(caption, std::move(key), Label(34, engine::TextAnchor::MiddleLeft, kInk), layout);

    GameObject& toggle = row.CreateChild(std::move(switchName), {1, 0.5f}, {-70, 0}, {124, 60});
    auto& image = AddImage(toggle, sprites::kButtonGreen, Color::Hex(0x6cc644));
    // The knob is 48 high in a switch of 60, which leaves 6 above and below; the offset of 6 gives
    // the same margin at the end. Switch::Set repeats this 6 when it moves the knob, so the two
    // must change together.
    GameObject& knob = toggle.CreateChild("Knob", {1, 0.5f}, {-6, 0}, {48, 48});
    // The knob takes no hits, so that a tap on it counts for the switch beneath it.
    ui::AddImage(knob, "", {.hits = false});
    auto& sw = toggle.AddComponent<Switch>();
    sw.image.Reset(&image);
    sw.knob.Reset(&knob);
    // The sprites are copied into the switch by value. If one fails to load, the switch keeps its
    // default sprite for that state.
    if (const engine::Sprite* on = Sprite(sprites::kButtonGreen)) {
        sw.spriteOn = *on;
    }
    if (const engine::Sprite* off = Sprite(sprites::kButtonGrey)) {
        sw.spriteOff = *off;
    }
    toggle.AddComponent<ButtonScale>();
    ui::AddButton(toggle, std::move(action));
    // The caller gets the switch and not the row; the row is the parent of the switch's object.
    return sw;
}

// Builds one row of the chooser on the root it is handed. The caption starts empty and is passed
// to LanguageItem through `item`.
void BuildLanguageItem(GameObject& root) {
    root.name(std::string(kLanguageItem));
    root.transform().size({500, 58});
    AddImage(root, sprites::kButtonBlue, Color::Hex(0x4aa3df));
    ui::AddButton(root);
    root.AddComponent<ButtonScale>();
    auto& text =
        ui::AddText(ui::Fill(root, "Text"), "",
                    {.size = 26, .bold = true, .outline = engine::TextOutline{kOutline, 2.0f}});
    // The row connects its own listener.
    root.AddComponent<LanguageItem>().item.Reset(&text);
}

// Lays the chooser over the whole page with its own dim, so it covers the settings panel while it
// is open. The close button and the list are siblings of the panel, placed from the screen's
// centre and not from the panel's corner.
MultilingualSwitching& BuildCountryChooser(GameObject& page) {
    GameObject& chooser = ui::Fill(page, "CountryChooser");
    ui::AddDim(chooser, 0.6f);
    GameObject& panel = chooser.CreateChild("Panel", {0.5f, 0.5f}, {0, 0}, {580, 1080});
    AddImage(panel, sprites::kPanel, Color::Hex(0xfff3d6));
    GameObject& title = panel.CreateChild("Title", {0.5f, 0}, {0, 50}, {480, 60});
    ui::AddLabel(title, "Choose your country", Label(36, engine::TextAnchor::MiddleCenter, kInk));
    // The panel reaches 290 to the right of the centre and 540 above it, so {250, -500} lies 40
    // inside its top-right corner. Resizing the panel means moving this button too.
    GameObject& close = chooser.CreateChild("CloseUI", {0.5f, 0.5f}, {250, -500}, {72, 72});
    AddImage(close, sprites::kClose, Color::Hex(0xd9534f));
    // The chooser connects the close button's listener.
    ui::AddButton(close);
    close.AddComponent<CloseButton>();
    // A row is 58 high with a gap of 6: 14 rows take 14 * 58 + 13 * 6 = 890 of the 940 units,
    // while 15 would need 954.
    GameObject& list = chooser.CreateChild("LayoutGroup", {0.5f, 0.5f}, {0, 40}, {520, 940});
    auto& layout = list.AddComponent<engine::VerticalLayoutGroup>();
    layout.spacing(6);
    layout.childAlignment(engine::TextAnchor::UpperCenter);
    // Made last: it fills its list and hides itself as soon as it exists.
    return chooser.AddComponent<MultilingualSwitching>();
}

// Weak, so that CountryChooser answers nullptr once the page and its chooser are destroyed, until
// the next install sets it again.
engine::WeakRef<MultilingualSwitching> chooserRef;

}  // namespace

// The check makes repeated calls harmless to a scene that has the template, as when a destroyed
// page is built anew in it.
void RegisterLanguageItemTemplate(engine::Scene& scene) {
    if (!scene.HasTemplate(kLanguageItem)) {
        scene.RegisterTemplate(std::string(kLanguageItem), BuildLanguageItem);
    }
}

MultilingualSwitching* CountryChooser() {
    return chooserRef.get();
}

// A page already marked as destroyed is not reused even if `instance` still points to it; a new
// one is built instead.
SettingsUI& InstallSettingsPage(engine::Scene& scene) {
    if (SettingsUI::instance != nullptr && !SettingsUI::instance->IsDestroyed()) {
        return *SettingsUI::instance;
    }
    RegisterLanguageItemTemplate(scene);
    GameObject& page = ui::AddScreenRoot(scene, std::string(kPageName), kSettingsSortingOrder);
    auto& settings = page.AddComponent<SettingsUI>();

    // Later siblings are drawn above earlier ones: the backdrop first, then the panel, and the
    // chooser at the end over both.
    GameObject& backdrop = ui::Fill(page, "Backdrop");
    ui::AddDim(backdrop, MaskFadeIn::kAlpha);
    backdrop.AddComponent<MaskFadeIn>().setUpdate = true;

    GameObject& panel = page.CreateChild("Panel", {0.5f, 0.5f}, {0, 0}, {620, 820});
    AddImage(panel, sprites::kPanel, Color::Hex(0xfff3d6));
    panel.AddComponent<engine::CanvasGroup>();
    panel.AddComponent<BaseDialog>().setUpdate = true;

    GameObject& title = panel.CreateChild("Title", {0.5f, 0}, {0, 64}, {460, 70});
    ui::AddLabel(title, "Settings", Label(46, engine::TextAnchor::MiddleCenter, kInk));
    GameObject& close = panel.CreateChild("Close", {1, 0}, {-46, 46}, {76, 76});
    AddImage(close, sprites::kClose, Color::Hex(0xd9534f));
    close.AddComponent<CloseButton>().setUpdate = true;
    ui::AddButton<&SettingsUI::OnClose>(close, settings);

    GameObject& rows = panel.CreateChild("Rows", {0.5f, 0}, {0, 130}, {540, 400});
    // With the pivot on its top edge the list starts exactly 130 below the panel's top and ends at
    // 530, whatever its height does to its centre.
    rows.transform().pivot({0.5f, 0});
    auto& layout = rows.AddComponent<engine::VerticalLayoutGroup>();
    layout.spacing(8);
    layout.childAlignment(engine::TextAnchor::UpperCenter);
    // The tap actions hold `settings` by reference. That relies on the buttons being descendants
    // of the object which carries the component.
    settings.soundSwitch.Reset(&SwitchRow(rows, "SoundRow", "soundSwitch", "Sound",
                                          [&settings] { settings.OnSoundClick(); }));
    settings.musicSwitch.Reset(&SwitchRow(rows, "MusicRow", "musicSwitch", "Music",
                                          [&settings] { settings.OnMusicClick(); }));
    Switch& haptic = SwitchRow(rows, "hapticButton", "hapticSwitch", "Vibration",
                               [&settings] { settings.OnHapticClick(); });
    settings.hapticSwitch.Reset(&haptic);
    // The whole row is stored, not just the switch, so that SettingsUI::Start hides the caption
    // along with it when haptics are not offered.
    settings.hapticButton.Reset(haptic.gameObject().parent());

    GameObject& countryRow = rows.CreateChild("CountryRow");
    countryRow.transform().size({520, 88});
    GameObject& countryCaption = countryRow.CreateChild("Text", {0, 0.5f}, {150, 0}, {300, 60});
    ui::AddLabel(countryCaption, "Country", Label(34, engine::TextAnchor::MiddleLeft, kInk),
                 &layout);
    // The chooser is not built yet at this point, so the action looks it up when tapped rather
    // than capturing it.
    GameObject& countryButton =
        TextButton(countryRow, "CountryButton", sprites::kButtonOrange, "", {1, 0.5f}, {-80, 0},
                   {150, 64}, [] {
                       if (MultilingualSwitching* chooser = CountryChooser()) {
                           chooser->gameObject().SetActive(true);
                       }
                   });
    auto& countryLabel = countryButton.AddComponent<CountryLabel>();
    // Depends on TextButton having made a child named "Text" with a Text on it; neither result is
    // checked for null.
    countryLabel.text.Reset(countryButton.Find("Text")->GetComponent<engine::Text>());

    // The two legal links share a line: their centres are 270 apart and each is 250 wide, which
    // leaves a gap of 20.
    TextButton(panel, "OpenPrivacyPolicy", sprites::kButtonBlue, "Privacy Policy", {0.5f, 1},
               {-135, -250}, {250, 80}, [&settings] { settings.OpenPrivacyPolicy(); });
    TextButton(panel, "OpenUserAgreement", sprites::kButtonBlue, "User Agreement", {0.5f, 1},
               {135, -250}, {250, 80}, [&settings] { settings.OpenUserAgreement(); });
    TextButton(panel, "Feedback", sprites::kButtonGreen, "Feedback", {0.5f, 1}, {0, -150},
               {300, 80}, [&settings] { settings.OnFeedbackClick(); });

    GameObject& version = panel.CreateChild("version", {0.5f, 1}, {0, -60}, {500, 40});
    // Left empty here; SettingsUI::Start writes the version line.
    settings.version.Reset(&ui::AddText(version, "", {.size = 24, .color = Color::Hex(0x8a6d55)}));

    chooserRef.Reset(&BuildCountryChooser(page));
    // Hidden only after everything is built and connected; SettingsUI::OnOpen shows it.
    page.SetActive(false);
    return settings;
}

// Makes a new button on every call, unlike the page, which is built once and then reused.
GameObject& AddSettingsButton(GameObject& parent, SettingsUI& page) {
    GameObject& button = parent.CreateChild("OpenBtn", {1, 0}, {-56, 236}, {84, 84});
    // AddImage slices its pictures in nine; the gear is an icon, so it is set back to being drawn
    // whole.
    AddImage(button, sprites::kSettings, Color::Hex(0x7f8c8d)).type(engine::Image::Type::Simple);
    button.AddComponent<ButtonScale>();
    ui::AddButton<&SettingsUI::OnOpenBtnClick>(button, page);
    return button;
}

void InstallLocaleAndScreens(engine::Scene& scene, GameObject& home, GameObject* board) {
    // The language is applied before any screen is made, so that the labels find it already chosen
    // when they are translated.
    ApplySystemLanguage();
    InstallToastView(scene);
    InstallScreenAdaptation(scene);
    AddSettingsButton(home, InstallSettingsPage(scene));
    if (board == nullptr) {
        // A board laid out as interface has no world to move; the camera is still fitted, so
        // that what reads the main camera (Lerpos) follows the screen's shape.
        GameObject& adapter = InstallScreenAdaptation(scene).gameObject();
        // Looked up by name so that a second call does not add another camera object to the
        // persistent adapter.
        if (adapter.Find("BoardCamera") == nullptr) {
            adapter.CreateChild("BoardCamera").AddComponent<CameraScaler>();
        }
    } else if (board->GetComponent<CameraScaler>() == nullptr) {
        board->AddComponent<CameraScaler>();
    }
}

void AddToastState(nlohmann::ordered_json& state) {
    state["toasts"] = ToastUtils::TakeShown();
}

}  // namespace wumble
