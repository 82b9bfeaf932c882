/*
 * Builds the main scene in Thai, Japanese and Russian and looks for labels left in English. The
 * fixture switches the shared registry's language before the build and puts the old one back
 * afterwards. The test gathers the English texts that differ in the chosen language, compares them
 * with each visible label, and finally checks a few known labels so that a hidden dialog cannot
 * make the search pass unnoticed.
 */
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/format/format.hpp"
#include "engine/ui/graphic.hpp"
#include "game/board/level_progress.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/economy/gain_gold_ui.hpp"
#include "game/ui/localization.hpp"
#include "tests/game/board/board_fixture.hpp"

namespace wumble::testing {
namespace {

// Lowers only the ASCII letters and leaves other bytes alone, so UTF-8 text in other scripts stays
// intact. A label in capitals, such as "FULL", would thus still match the key "Full".
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

struct LanguageCase {
    // Becomes part of the test's name, so it must be distinct and hold only letters, digits or
    // underscores.
    const char* name;
    Lang lang;
};

// The main scene built in another language, with its dialogs and the box button's "Full" shown.
class SceneLanguage : public BoardScene, public ::testing::WithParamInterface<LanguageCase> {
  protected:
    void SetUp() override {
        BoardScene::SetUp();
        UseTranslationRegistry(nullptr);
        before_ = Registry().CurrentLanguage();
        Registry().CurrentLanguage(GetParam().lang);
    }
    void TearDown() override {
        // The registry is shared by the whole process, so a language left in it would reach later
        // tests.
        Registry().CurrentLanguage(before_);
        BoardScene::TearDown();
    }

    static WumbleStaticDataManager& Registry() { return WumbleStaticDataManager::Instance(); }

    // Every slot taken, so that the box button shows "Full"; then both dialogs opened.
    void BuildWithEverythingShown() {
        std::vector<Placed> pieces;
        for (std::int32_t slot = 0; slot < 25; ++slot) {
            // The remainder keeps the ids between 10001 and 10010: slot 9 gets 10010, slot 10
            // starts again at 10001 and slot 24 gets 10005.
            pieces.push_back({slot, 10001 + slot % 10, true, ChestType::normal});
        }
        Place(pieces);
        Build();
        auto* gain = root().Find("GainGoldUI")->GetComponent<GainGoldUI>();
        ASSERT_NE(gain, nullptr);
        gain->OpenGainGoldUI(1200.0f);
        auto* extra = root().Find("ADUpgradeSlotDialog")->GetComponent<ADUpgradeSlotDialog>();
        ASSERT_NE(extra, nullptr);
        extra->Show();
        Frames(2);
    }

    // The texts of the scene's visible labels by object path.
    [[nodiscard]] std::unordered_map<std::string, std::string> VisibleTexts() {
        std::vector<engine::Text*> labels;
        root().GetComponentsInChildren(labels);
        std::unordered_map<std::string, std::string> shown;
        for (const engine::Text* label : labels) {
            if (label->isActiveAndEnabled() && !label->text().empty()) {
                // The path includes the root's name, so the keys start with MainScene, unlike the
                // paths given to root().Find.
                shown.emplace(label->gameObject().Path(), label->text());
            }
        }
        return shown;
    }

    Lang before_ = Lang::en;
};

TEST_P(SceneLanguage, NoVisibleLabelShowsAnEnglishKey) {
    const StaticTable<LanguageSData>* table = Registry().getDict<LanguageSData>();
    ASSERT_NE(table, nullptr) << "the language table did not load";
    // English keys whose text in this language differs; a label showing one was not translated.
    std::unordered_map<std::string, std::string> english;
    for (const LanguageSData* row : table->Rows()) {
        // A text that is the same in both languages proves nothing about translation, so it is
        // left out.
        if (row->Text(GetParam().lang) != row->en) {
            english.emplace(Lower(row->en), row->en);
        }
    }
    // With no entries, the search below would pass whatever the labels show.
    ASSERT_FALSE(english.empty());

    BuildWithEverythingShown();
    const auto shown = VisibleTexts();
    for (const auto& [path, text] : shown) {
        // Only a whole text matches, so a label filled in with a number, such as "Lv.1", is not
        // caught by the key "Lv.{0}"; the level label gets its own check at the end.
        const auto found = english.find(Lower(text));
        EXPECT_EQ(found, english.end()) << path << " shows the English \"" << text << "\"";
    }

    // The labels the check relies on are on screen, in this language.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"MainScene/BoxButton/FullText", "Full"},
        {"MainScene/ADUpgradeSlotDialog/panel/Frame/Title", "More ponds"},
        {"MainScene/ADUpgradeSlotDialog/panel/Frame/Body",
         "Watch a video to open one more pond now."},
        {"MainScene/ADUpgradeSlotDialog/panel/Frame/VideoButton/Text", "Watch"},
        {"MainScene/GainGoldUI/Frame/titleText", "Random Rewards"},
        {"MainScene/GainGoldUI/Frame/ClaimButton/Text", "Claim"},
    };
    for (const auto& [path, key] : expected) {
        const auto it = shown.find(path);
        if (it == shown.end()) {
            ADD_FAILURE() << path << " is not shown";
            continue;
        }
        EXPECT_EQ(it->second, Translate(key)) << path;
    }
    EXPECT_EQ(root().Find("TopBar/LevelText")->GetComponent<engine::Text>()->text(),
              engine::format::Composite(Translate("Lv.{0}"),
                                        {std::to_string(LevelProgress::instance->currentLevel)}));
}

INSTANTIATE_TEST_SUITE_P(Languages, SceneLanguage,
                         ::testing::Values(LanguageCase{"Thai", Lang::th},
                                           LanguageCase{"Japanese", Lang::jp},
                                           LanguageCase{"Russian", Lang::ru}),
                         [](const ::testing::TestParamInfo<LanguageCase>& caseInfo) {
                             return std::string(caseInfo.param.name);
                         });

}  // namespace
}  // namespace wumble::testing
