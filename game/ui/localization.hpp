#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/render/bitmap.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/signal.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/data/static_data.hpp"

namespace wumble {

class StaticDataManager;

// Where the translation components read the language table: the game's registry unless a test
// or tool installs another one (nullptr installs the game's again).
void UseTranslationRegistry(const StaticDataManager* registry);
[[nodiscard]] const StaticDataManager& TranslationRegistry();

// The translation of `key` in the current language (found by its English text, letter case
// ignored; `key` itself when no row matches). Without a language table the lookup logs its line
// and the key is shown unchanged, so a screen never goes blank.
[[nodiscard]] std::string Translate(std::string_view key);
// The translation used as a format text with `arg` as {0} ("Version:{0}" with "1.0.5").
[[nodiscard]] std::string TranslateFormat(std::string_view key, std::string_view arg);

// The registry's language column chosen from the device's system language (the Android side's
// two-letter code; "ja" and "ko" are the table's "jp" and "kr"). Sets it on the game's registry
// and answers it.
Lang ApplySystemLanguage();

// Translates its text once, when it starts: the text shown is the key. With `layout` set, that
// layout is rebuilt at once so that the new text's size counts.
class Localiztion : public engine::Component {
  public:
    engine::WeakRef<engine::Text> text;
    engine::WeakRef<engine::LayoutGroup> layout{engine::kOptionalReference};

    void Awake() override;
    void Start() override;
};

// Keeps a text translated while code changes it: every frame, a shown text that differs from
// `nowText` (the last text it saw or wrote) is taken as a key, translated and remembered.
// The text present when the component is created counts as already shown. When the registry's
// language changes, the last key is translated again, so the label follows the language.
class DynLocaliztion : public engine::Component {
  public:
    engine::WeakRef<engine::Text> text;
    std::string nowText;

    void Awake() override;
    void Update() override;

  private:
    std::string key_;
    Lang language_ = Lang::en;
};

struct MutiLangSpriteData {
    // A system language value, as the Android side reports it ("th", "ja").
    std::string language;
    engine::Sprite sprite;
};

// Shows the picture made for the device's language: the first entry whose language equals the
// system language (letter case ignored), else `defaultSprite`.
class ImageByLanguage : public engine::Component {
  public:
    engine::Sprite defaultSprite;
    std::vector<MutiLangSpriteData> mutiLangSprites;
    engine::WeakRef<engine::Image> image;

    void Awake() override;
    void Start() override;
};

// One row of the country chooser: its label shows the country and language, a tap chooses the
// country and hides the chooser.
class LanguageItem : public engine::Component {
  public:
    engine::WeakRef<engine::Text> item;
    std::string countryCode;

    void Awake() override;
    void OnOpen(std::string_view showText, std::string_view code);
    void OnClick();

  private:
    engine::Connection click_;
};

// The country chooser. When created: its child "CloseUI" (a button) hides it; one LanguageItem
// per row of the country table is made from the template `itemTemplate` under its child
// "LayoutGroup"; then it hides itself. A chooser missing a child or the template logs it and
// still hides.
class MultilingualSwitching : public engine::Component {
  public:
    std::string itemTemplate = "LanguageItem";

    void Awake() override;
    void Hide();

  private:
    engine::Connection close_;
};

}  // namespace wumble
