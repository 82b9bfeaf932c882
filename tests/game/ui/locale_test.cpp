/*
 * Checks how texts, pictures and the country list follow the chosen language or country, using the
 * game's own tables. LocaleTest supplies a runtime on a virtual clock and a fake Android whose
 * system language the tests set; CountryChooserTest adds an in-memory country store and a row
 * template. Components act as frames run, so a test changes a label or language, steps frames and
 * then reads the result. The registry's language, the registry used for translation and the
 * country environment are static state that outlives a test, which is why the fixtures put them
 * back.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/render/bitmap.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/selectable.hpp"
#include "game/data/static_data_getter.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/ui/localization.hpp"
#include "tests/support/fake_android.hpp"

namespace wumble {
namespace {

// The shipped language table, through the game's registry; every test leaves the language as
// it found it.
class LocaleTest : public ::testing::Test {
  protected:
    // The language is saved before a test can change it. Passing nullptr to UseTranslationRegistry
    // makes Translate read the game's own registry, the one Registry() returns.
    LocaleTest() {
        engine::Time::Instance().Reset();
        UseTranslationRegistry(nullptr);
        before_ = Registry().CurrentLanguage();
        engine::RuntimeOptions options;
        options.virtualClock = true;
        runtime_ = std::make_unique<engine::Runtime>(options);
    }
    // The runtime goes first, so no component is left to react when the language changes back. The
    // translation registry is reset as well, because one test points it at a registry local to its
    // body.
    ~LocaleTest() override {
        runtime_.reset();
        Registry().CurrentLanguage(before_);
        UseTranslationRegistry(nullptr);
    }

    // Returns the singleton whatever registry UseTranslationRegistry has selected, so restoring
    // the language does not depend on that choice.
    static WumbleStaticDataManager& Registry() { return WumbleStaticDataManager::Instance(); }
    engine::Scene& scene() { return runtime_->scene(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime_->StepVirtualFrame();
        }
    }
    engine::Text& Label(engine::GameObject& object, std::string text) {
        auto& label = object.AddComponent<engine::Text>();
        label.text(std::move(text));
        return label;
    }

    // Declared before runtime_, so the fake platform is in place when the runtime is built and
    // still there when it is destroyed.
    test::FakeAndroid android_;
    std::unique_ptr<engine::Runtime> runtime_;
    Lang before_ = Lang::en;
};

TEST_F(LocaleTest, TranslatesByEnglishKeyInTheCurrentLanguage) {
    struct Case {
        Lang lang;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {Lang::en, "Settings", "Settings"},
        {Lang::de, "Settings", "Einstellungen"},
        {Lang::jp, "settings", "設定"},  // the key's letter case does not matter
        {Lang::th, "MUSIC", "เพลง"},
        {Lang::vi, "Sound", "Âm thanh"},
        {Lang::de, "A text nobody translated", "A text nobody translated"},
    };
    // A key without a translation comes back unchanged, so a gap in the table shows English text
    // instead of an empty label.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Registry().CurrentLanguage(c.lang);
        EXPECT_EQ(Translate(c.key), c.expected);
    }
}

TEST_F(LocaleTest, FormatTextTakesItsArgument) {
    struct Case {
        Lang lang;
        const char* expected;
    };
    for (const Case c : {Case{Lang::en, "Version:1.0.5"}, Case{Lang::ru, "Версия:1.0.5"},
                         Case{Lang::jp, "バージョン:1.0.5"}}) {
        Registry().CurrentLanguage(c.lang);
        // The key is looked up with its {0} still in it and the argument is filled in afterwards.
        // In Russian the row for "Version:{0}" supplies the translated word, and 1.0.5 then takes
        // the placeholder's position.
        EXPECT_EQ(TranslateFormat("Version:{0}", "1.0.5"), c.expected);
    }
}

TEST_F(LocaleTest, WithoutLanguageTableTheKeyIsShown) {
    WumbleStaticDataManager empty;  // never initialised: no tables at all
    UseTranslationRegistry(&empty);
    EXPECT_EQ(Translate("Settings"), "Settings");
    // The placeholder is filled even when the lookup finds nothing, so the fallback reads
    // "Version:2" and not the raw key.
    EXPECT_EQ(TranslateFormat("Version:{0}", "2"), "Version:2");
}

TEST_F(LocaleTest, SystemLanguageChoosesTheColumn) {
    struct Case {
        const char* system;
        Lang expected;
    };
    // System codes and column names can differ, as "ja" selects jp and "ko" selects kr. "it" comes
    // right after "pt" on purpose of the check: the fallback has to set English actively, or
    // Portuguese would still be current.
    for (const Case c : {Case{"ja", Lang::jp}, Case{"ko", Lang::kr}, Case{"th", Lang::th},
                         Case{"pt", Lang::pt}, Case{"it", Lang::en}, Case{"en", Lang::en}}) {
        SCOPED_TRACE(c.system);
        android_->systemLanguage = c.system;
        EXPECT_EQ(ApplySystemLanguage(), c.expected);
        EXPECT_EQ(Registry().CurrentLanguage(), c.expected);
    }
}

TEST_F(LocaleTest, LocaliztionTranslatesOnceWhenItStartsAndRebuildsItsLayout) {
    Registry().CurrentLanguage(Lang::de);
    engine::GameObject& column = scene().CreateObject("Column");
    column.transform().size({400, 400});
    auto& layout = column.AddComponent<engine::VerticalLayoutGroup>();
    engine::GameObject& first = column.CreateChild("First");
    first.transform().size({100, 50});
    engine::GameObject& second = column.CreateChild("Second");
    second.transform().size({100, 50});
    engine::Text& label = Label(first, "Music");
    auto& localized = first.AddComponent<Localiztion>();
    // The layout is wired before the first frame, since the component translates and rebuilds when
    // it starts.
    localized.layout.Reset(&layout);
    Frames(1);
    EXPECT_EQ(label.text(), "Musik");
    // The layout ran: the second child sits below the first.
    EXPECT_GT(second.transform().WorldCenter().y, first.transform().WorldCenter().y + 40);

    // Later changes are not its business.
    label.text("Sound");
    // German has a translation for "Sound", which the next test sees as "Ton", so a second
    // translation within these two frames would be noticed.
    Frames(2);
    EXPECT_EQ(label.text(), "Sound");
}

// The component treats a label text that differs from nowText as a new English key, and then
// stores the translation it shows in nowText. That is why the initial "Music" stays as it is in
// German, while "Sound" becomes "Ton".
TEST_F(LocaleTest, DynLocaliztionFollowsTextAndLanguageChanges) {
    Registry().CurrentLanguage(Lang::de);
    engine::GameObject& object = scene().CreateObject("Dyn");
    engine::Text& label = Label(object, "Music");
    auto& dyn = object.AddComponent<DynLocaliztion>();
    Frames(1);
    // The text it was created with counts as already shown.
    EXPECT_EQ(label.text(), "Music");
    EXPECT_EQ(dyn.nowText, "Music");

    label.text("Sound");
    Frames(1);
    EXPECT_EQ(label.text(), "Ton");
    EXPECT_EQ(dyn.nowText, "Ton");
    Frames(3);
    EXPECT_EQ(label.text(), "Ton");  // its own result is not taken as a new key

    // The label now reads "Ton", which is no English key. Getting the Japanese word for "Sound"
    // requires the component to have kept the key apart from the text it shows.
    Registry().CurrentLanguage(Lang::jp);
    Frames(1);
    EXPECT_EQ(label.text(), "効果音");

    label.text("Untranslated words");
    Frames(1);
    EXPECT_EQ(label.text(), "Untranslated words");
}

TEST_F(LocaleTest, ImageByLanguagePicksTheSystemLanguagesPicture) {
    const auto sprite = [](const char* name) {
        engine::Sprite s;
        s.name = name;
        return s;
    };
    struct Case {
        const char* system;
        const char* expected;
    };
    for (const Case c : {Case{"th", "thai"}, Case{"ja", "japanese"}, Case{"it", "default"}}) {
        SCOPED_TRACE(c.system);
        android_->systemLanguage = c.system;
        // A new object per round lets the component start under the system language just set. The
        // registry's language is left alone here, as the picture depends on the system language.
        engine::GameObject& object = scene().CreateObject(std::string("Picture") + c.system);
        auto& image = object.AddComponent<engine::Image>();
        auto& byLanguage = object.AddComponent<ImageByLanguage>();
        byLanguage.defaultSprite = sprite("default");
        // The first matching entry wins; language values compare without letter case.
        byLanguage.mutiLangSprites = {
            {"JA", sprite("japanese")}, {"th", sprite("thai")}, {"th", sprite("second thai")}};
        Frames(1);
        ASSERT_TRUE(image.sprite().has_value());
        EXPECT_EQ(image.sprite()->name, c.expected);
    }
}

class CountryChooserTest : public LocaleTest {
  protected:
    // The chosen country kept in memory, as the preference would keep it.
    class Environment final : public CountryEnvironment {
      public:
        std::string code;
        std::string player;
        std::string CountrySide() override { return code; }
        void CountrySide(std::string_view c) override { code = std::string(c); }
        std::string PlayerCountry() override { return player; }
        void PlayerCountry(std::string_view c) override { player = std::string(c); }
        bool PrivacyAccepted() override { return true; }
        std::string DeviceCountryCode() override { return "US"; }
    };

    // Runs after the LocaleTest constructor, so the scene is ready for the template.
    // StaticDataGetter takes ownership of the environment, and environment_ stays a plain observer
    // for reading what was stored.
    CountryChooserTest() {
        auto environment = std::make_unique<Environment>();
        environment_ = environment.get();
        StaticDataGetter::SetEnvironment(std::move(environment));
        scene().RegisterTemplate("LanguageItem", [](engine::GameObject& root) {
            root.transform().size({300, 40});
            root.AddComponent<engine::Image>();
            root.AddComponent<engine::Button>();
            engine::GameObject& label = root.CreateChild("Text");
            label.transform().Stretch();
            // The label covers the whole row, so it must let the pointer through for a tap at the
            // row's centre to reach the button.
            label.AddComponent<engine::Text>().raycastTarget(false);
            root.AddComponent<LanguageItem>();
        });
    }
    // Installing a fresh environment drops the chosen country, so it cannot carry over into later
    // tests. It also destroys the one environment_ points to.
    ~CountryChooserTest() override {
        StaticDataGetter::SetEnvironment(std::make_unique<Environment>());
    }

    // Builds the chooser with MultilingualSwitching added last, when the children it works with
    // exist. The component fills the list and hides the chooser without a frame being stepped, so
    // callers get it back inactive and must activate it before tapping.
    engine::GameObject& BuildChooser(bool withClose) {
        engine::GameObject& root = scene().CreateObject("Chooser");
        root.transform().size({720, 1280});
        if (withClose) {
            engine::GameObject& close = root.CreateChild("CloseUI");
            close.transform().anchors({1, 0}, {1, 0});
            close.transform().anchoredPosition({-30, 30});
            close.transform().size({50, 50});
            close.AddComponent<engine::Image>();
            close.AddComponent<engine::Button>();
        }
        engine::GameObject& list = root.CreateChild("LayoutGroup");
        list.transform().size({300, 1000});
        list.transform().anchoredPosition({0, 60});
        list.AddComponent<engine::VerticalLayoutGroup>();
        root.AddComponent<MultilingualSwitching>();
        return root;
    }

    // Presses and releases in separate frames, so the runtime sees both states. The object must be
    // active and laid out beforehand, because the point is taken from its position at the time of
    // the call.
    void Tap(engine::GameObject& object) {
        const engine::Vec2 at = object.transform().WorldCenter();
        runtime_->ScriptPointerDown(at);
        Frames(1);
        runtime_->ScriptPointerUp(at);
        Frames(1);
    }

    Environment* environment_ = nullptr;
};

TEST_F(CountryChooserTest, OneRowPerCountryThenHidden) {
    engine::GameObject& chooser = BuildChooser(true);
    EXPECT_FALSE(chooser.activeSelf());
    const auto* table = StaticDataGetter::GetTable();
    ASSERT_NE(table, nullptr);
    engine::GameObject* list = chooser.Find("LayoutGroup");
    ASSERT_EQ(list->childCount(), table->Count());
    for (std::size_t i = 0; i < table->Count(); ++i) {
        const auto* item = list->child(i).GetComponent<LanguageItem>();
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->countryCode, table->Rows()[i]->Country);
        EXPECT_EQ(item->item->text(), table->Rows()[i]->CountryAndLanguage);
    }
}

TEST_F(CountryChooserTest, TappingARowChoosesItsCountryAndHides) {
    engine::GameObject& chooser = BuildChooser(true);
    chooser.SetActive(true);
    Frames(1);
    engine::GameObject* list = chooser.Find("LayoutGroup");
    const auto* table = StaticDataGetter::GetTable();
    // Count() stands for "not found", and the assertion after the loop stops the test before that
    // value could be used as a child index.
    std::size_t thai = table->Count();
    for (std::size_t i = 0; i < table->Count(); ++i) {
        if (table->Rows()[i]->Country == "TH") {
            thai = i;
        }
    }
    ASSERT_LT(thai, table->Count());
    Tap(list->child(thai));
    // The choice has to arrive in both places: in what the getter reports and in the stored
    // preference.
    EXPECT_EQ(StaticDataGetter::GetCountry(), "TH");
    EXPECT_EQ(environment_->code, "TH");
    EXPECT_FALSE(chooser.activeSelf());
}

TEST_F(CountryChooserTest, CloseButtonHidesWithoutChoosing) {
    engine::GameObject& chooser = BuildChooser(true);
    const std::string before = StaticDataGetter::GetCountry();
    chooser.SetActive(true);
    Frames(1);
    Tap(*chooser.Find("CloseUI"));
    EXPECT_FALSE(chooser.activeSelf());
    EXPECT_EQ(StaticDataGetter::GetCountry(), before);
}

TEST_F(CountryChooserTest, MissingCloseButtonStillHides) {
    engine::GameObject& chooser = BuildChooser(false);
    EXPECT_FALSE(chooser.activeSelf());
    // The close button is optional: without it the rows are still built and the chooser still
    // hides.
    EXPECT_GT(chooser.Find("LayoutGroup")->childCount(), 0u);
}

}  // namespace
}  // namespace wumble
