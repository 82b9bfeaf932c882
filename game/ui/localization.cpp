/*
 * Translates labels by key, picks pictures for the device's language and runs the country chooser.
 * Translate reads through TranslationRegistry, so an installed registry serves it and both label
 * components, while ApplySystemLanguage and ImageByLanguage ask the Android side. The label and
 * picture components resolve their references in Awake and use them in Start or Update. A tapped
 * chooser row passes its country to StaticDataGetter, then hides the chooser above it.
 */
#include "game/ui/localization.hpp"

#include <string>

#include "engine/format/format.hpp"
#include "engine/log/log.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/selectable.hpp"
#include "game/data/static_data_getter.hpp"
#include "game/data/static_data_manager.hpp"
#include "platform/android/android_side.hpp"

namespace wumble {

namespace {

// Not owned: an installed registry must outlive its use, or be replaced with nullptr before it is
// destroyed.
const StaticDataManager* installedRegistry = nullptr;

// Folds just the ASCII letters A to Z, whatever the locale: "TH" equals "th", while other bytes
// must match exactly.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A reference set beforehand wins over a component on the owner's own object; null when neither
// exists, so Start and Update test the reference again.
template <class T>
T* OwnOrSet(const engine::WeakRef<T>& set, const engine::Component& owner) {
    if (T* t = set.get()) {
        return t;
    }
    return owner.gameObject().template GetComponent<T>();
}

}  // namespace

void UseTranslationRegistry(const StaticDataManager* registry) {
    installedRegistry = registry;
}

const StaticDataManager& TranslationRegistry() {
    if (installedRegistry != nullptr) {
        return *installedRegistry;
    }
    return WumbleStaticDataManager::Instance();
}

std::string Translate(std::string_view key) {
    if (auto text = TranslationRegistry().getDictDataByStr<LanguageSData>(key)) {
        return *text;
    }
    return std::string(key);
}

std::string TranslateFormat(std::string_view key, std::string_view arg) {
    return engine::format::Composite(Translate(key), {arg});
}

Lang ApplySystemLanguage() {
    const std::string system = platform::Android().getSystemLanguage();
    const Lang lang = LanguageForLocale(system);
    // Goes to the game's registry even while another is installed, so Translate may keep answering
    // in the installed one's language.
    WumbleStaticDataManager::Instance().CurrentLanguage(lang);
    engine::log::Info("language: system " + system + ", table column " +
                      std::string(kLangCodes[static_cast<std::size_t>(lang)]));
    return lang;
}

void Localiztion::Awake() {
    text.Reset(OwnOrSet(text, *this));
}

// Text assigned after this has run stays as assigned; DynLocaliztion is the one that follows later
// changes.
void Localiztion::Start() {
    engine::Text* label = text.get();
    if (label == nullptr) {
        return;
    }
    label->text(Translate(label->text()));
    if (engine::LayoutGroup* group = layout.get()) {
        group->Apply(true);
    }
}

void DynLocaliztion::Awake() {
    text.Reset(OwnOrSet(text, *this));
    if (const engine::Text* label = text.get()) {
        // Key and shown text start equal, so the first Update leaves the initial text alone unless
        // the language has changed since.
        nowText = label->text();
        key_ = nowText;
    }
    language_ = TranslationRegistry().CurrentLanguage();
}

void DynLocaliztion::Update() {
    engine::Text* label = text.get();
    if (label == nullptr) {
        return;
    }
    const Lang language = TranslationRegistry().CurrentLanguage();
    // A changed label is a new key. With "Play" in `key_` and its translation in `nowText`,
    // writing "Stop" makes "Stop" the key; a language change alone keeps "Play", because rows are
    // found by English text and `nowText` is already translated.
    if (label->text() != nowText) {
        key_ = label->text();
    } else if (language == language_) {
        return;
    }
    language_ = language;
    // Remembered as well as shown: otherwise the next frame would take the translation for a new
    // key.
    nowText = Translate(key_);
    label->text(nowText);
}

void ImageByLanguage::Awake() {
    image.Reset(OwnOrSet(image, *this));
}

void ImageByLanguage::Start() {
    engine::Image* target = image.get();
    if (target == nullptr) {
        return;
    }
    // Asks the device rather than the registry, and once: a later change of the registry's
    // language leaves the picture as it is.
    const std::string system = platform::Android().getSystemLanguage();
    for (const MutiLangSpriteData& entry : mutiLangSprites) {
        if (EqualsIgnoreCase(entry.language, system)) {
            target->sprite(entry.sprite);
            return;
        }
    }
    target->sprite(defaultSprite);
}

void LanguageItem::Awake() {
    if (item.get() == nullptr) {
        item.Reset(gameObject().GetComponentInChildren<engine::Text>());
    }
    if (auto* button = gameObject().GetComponent<engine::Button>()) {
        click_ = button->onClick.Connect(Lifetime(), [this] { OnClick(); });
    }
}

void LanguageItem::OnOpen(std::string_view showText, std::string_view code) {
    countryCode = std::string(code);
    if (engine::Text* label = item.get()) {
        label->text(std::string(showText));
    }
}

void LanguageItem::OnClick() {
    StaticDataGetter::ChangeCountry(countryCode);
    if (engine::GameObject* parent = gameObject().parent()) {
        if (auto* chooser = parent->GetComponentInParent<MultilingualSwitching>()) {
            chooser->Hide();
        }
    }
}

void MultilingualSwitching::Awake() {
    engine::GameObject& self = gameObject();
    engine::GameObject* close = self.Find("CloseUI");
    engine::Button* closeButton =
        close != nullptr ? close->GetComponent<engine::Button>() : nullptr;
    if (closeButton != nullptr) {
        close_ = closeButton->onClick.Connect(Lifetime(), [this] { Hide(); });
    } else {
        engine::log::Warn("MultilingualSwitching: no CloseUI button");
    }
    engine::GameObject* list = self.Find("LayoutGroup");
    engine::Scene* scene = &self.scene();
    const auto* table = StaticDataGetter::GetTable();
    if (list == nullptr || scene == nullptr || !scene->HasTemplate(itemTemplate)) {
        engine::log::Warn("MultilingualSwitching: no LayoutGroup or no template " + itemTemplate);
    } else if (table != nullptr) {
        for (const LocalLanguageConfigSData* row : table->Rows()) {
            engine::GameObject* made = scene->Instantiate(itemTemplate, list);
            LanguageItem* languageItem =
                made != nullptr ? made->GetComponent<LanguageItem>() : nullptr;
            if (languageItem != nullptr) {
                languageItem->OnOpen(row->CountryAndLanguage, row->Country);
                // A row is named after its component and its country, so scripts can reach it.
                made->name("LanguageItem_" + row->Country);
            }
        }
        // Applied once after the rows are made, so that the layout counts them together.
        if (auto* group = list->GetComponent<engine::LayoutGroup>()) {
            group->Apply(true);
        }
    }
    Hide();
}

void MultilingualSwitching::Hide() {
    gameObject().SetActive(false);
}

}  // namespace wumble
