// The testers' experiment panel: one row per experiment of the table, the stored group's toggle
// on, and a toggle tapped through the pointer storing its group and turning the others off.
#include "game/config/ab_test_dialog.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/console.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/selectable.hpp"
#include "game/save/persisten_data_helper.hpp"
#include "game/ui/router_manager.hpp"
#include "tests/game/config/config_fixture.hpp"

namespace wumble {
namespace {

// Adds a console to the installed configuration folder, so the tests find and tap objects by the
// same text commands the console accepts.
class ABTestDialogTest : public testing::ConfigScreenTest {
  protected:
    void Open() {
        ASSERT_TRUE(RouterManager::Open(ABTestDialog::kScreenId));
        Frames(1);
    }
    // Parses the console's JSON reply. Execute's result is dereferenced unchecked, so the line
    // must be one that gets an answer.
    nlohmann::json Run(const std::string& line) {
        return nlohmann::json::parse(*console_.Execute(line));
    }
    // Which toggles of a row are on, "1" … in group order.
    std::vector<bool> On(int row) {
        std::vector<bool> on;
        for (int group = 1; group <= 5; ++group) {
            engine::GameObject* object =
                runtime_.scene().Find("ABTestDialog/panel/ABTestItem_" + std::to_string(row) +
                                      "/toggle" + std::to_string(group));
            // Rows have different numbers of groups. Missing toggles are skipped, so the length of
            // the result is also the row's group count: four for row 0, three for row 1.
            if (object != nullptr) {
                on.push_back(object->GetComponent<engine::Toggle>()->isOn());
            }
        }
        return on;
    }

    app::Console console_{runtime_, &world_.store(), commands_};
};

TEST_F(ABTestDialogTest, ATappedGroupIsStoredAndTheOthersTurnOff) {
    Open();
    const nlohmann::json name = Run("find ABTestItem_0/nameText");
    EXPECT_EQ(name["text"], "Gift box strategy") << name;
    // With no value stored no toggle is on; the absence is not shown as group 0.
    EXPECT_EQ(On(0), (std::vector<bool>{false, false, false, false})) << "nothing stored yet";

    ASSERT_EQ(Run("tap ABTestItem_0/toggle3")["ok"], true);
    // The third toggle stores 2, because the group values of this row count from 0.
    EXPECT_EQ(PersistenDataHelper::GetInt("AB_GIFT_BOX_STRATEGY"), 2);
    EXPECT_EQ(On(0), (std::vector<bool>{false, false, true, false}));

    ASSERT_EQ(Run("tap ABTestItem_0/toggle1")["ok"], true);
    EXPECT_EQ(PersistenDataHelper::GetInt("AB_GIFT_BOX_STRATEGY"), 0);
    EXPECT_EQ(On(0), (std::vector<bool>{true, false, false, false}));
    EXPECT_EQ(On(1), (std::vector<bool>{false, false, false})) << "other rows stay as they were";

    ASSERT_EQ(Run("tap ABTestDialog/Close")["ok"], true);
    // A closed panel is still found in the scene, but inactive.
    EXPECT_FALSE(Run("find ABTestDialog")["active"].get<bool>());
}

TEST_F(ABTestDialogTest, TheStoredGroupsToggleIsOnWhenThePanelOpens) {
    // Stored before Open(), since the panel picks its toggles from the stored values as it opens.
    PersistenDataHelper::SetInt("AB_QUICK_BUY_TYPE", 1);
    PersistenDataHelper::SetInt("AB_NO_SLOT_TIPS_TYPE", 7);  // no group has this value
    Open();
    EXPECT_EQ(On(1), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(On(3), (std::vector<bool>{false, false, false, false}));
}

TEST(ABTestGroupValue, IsTheWholeNumberBeforeTheDash) {
    // The whole text before the dash must be a number: "-1-Off" gives -1 because its first dash is
    // a sign, while "3" has no dash and "2 -Gap" has a space before it, so both give nothing.
    const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
        {"0-Default", 0},        {"12-Twelve", 12},  {"-1-Off", -1},          {"3", std::nullopt},
        {"x-Bad", std::nullopt}, {"", std::nullopt}, {"2 -Gap", std::nullopt}};
    for (const auto& [cell, value] : cases) {
        EXPECT_EQ(ABTestItem::GroupValue(cell), value) << cell;
    }
}

}  // namespace
}  // namespace wumble
