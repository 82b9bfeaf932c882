/*
 * Builds and refreshes a panel in which a tester picks a group for each experiment of the static
 * table. ShowABTestDialog creates the tree when it finds none, one row per table entry, and then
 * has every row it finds mark the toggle that matches the stored preference. A click runs through
 * OnToggle, which writes the group's value under the row's key. Rows are found again by object
 * name, so building and refreshing must number them alike.
 */
#include "game/config/ab_test_dialog.hpp"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "game/art/sprite_paths.hpp"
#include "game/data/static_data.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/save/persisten_data_helper.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble {

namespace {

// GroupCell knows five cells; a higher limit without new cases there would show group5 again.
constexpr std::size_t kMaxGroups = 5;
constexpr float kRowHeight = 130.0f;
constexpr float kToggleWidth = 120.0f;
constexpr engine::Vec2 kPanelSize{680, 760};
constexpr engine::Color kCheckOff = engine::Color::Hex(0xD9CBB8);
constexpr engine::Color kCheckOn = engine::Color::Hex(0x6CC644);

// Group numbers start at 1 here, unlike the slots that OnToggle takes.
std::string_view GroupCell(const ABTestSData& row, std::size_t group) {
    switch (group) {
        case 1:
            return row.group1;
        case 2:
            return row.group2;
        case 3:
            return row.group3;
        case 4:
            return row.group4;
        default:
            return row.group5;
    }
}

}  // namespace

// Reads the leading number and requires "-" right behind it: "2-Large" gives 2, while "2", "Large"
// and "2 -Large" give none.
std::optional<std::int32_t> ABTestItem::GroupValue(std::string_view cell) {
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), value);
    // The end test must come before the dereference, since a cell such as "2" leaves nothing to
    // read after the number.
    if (error != std::errc{} || end == cell.data() + cell.size() || *end != '-') {
        return std::nullopt;
    }
    return value;
}

// HasKey tells an unset preference from a stored 0. The toggles are set without notification,
// because a notified change would run OnToggle and write the preference while merely showing it.
void ABTestItem::Show(const ABTestSData& row) {
    const std::int32_t stored =
        engine::Prefs().HasKey(row.key) ? PersistenDataHelper::GetInt(row.key) : -1;
    for (std::size_t i = 0; i < toggles_.size(); ++i) {
        if (engine::Toggle* toggle = toggles_[i].get()) {
            toggle->SetIsOnWithoutNotify(values_[i] == stored);
        }
    }
}

// `group` is an index into values_ and toggles_. Off events are ignored, so switching the lit
// toggle off leaves the stored value as it was until the next Show lights it again.
void ABTestItem::OnToggle(std::size_t group, bool on) {
    if (!on || group >= values_.size()) {
        return;
    }
    PersistenDataHelper::SetInt(key_, values_[group]);
    for (std::size_t i = 0; i < toggles_.size(); ++i) {
        if (engine::Toggle* toggle = toggles_[i].get(); toggle != nullptr && i != group) {
            toggle->SetIsOnWithoutNotify(false);
        }
    }
}

// Rows hang from the panel's top at a fixed step: index 0 sits at y -110, index 1 at -240. The
// toggles get their state later, from Show.
ABTestItem& BuildABTestItem(engine::GameObject& parent, std::size_t index, const ABTestSData& row) {
    engine::GameObject& object =
        parent.CreateChild("ABTestItem_" + std::to_string(index), {0.5f, 1.0f},
                           {0, -110.0f - kRowHeight * static_cast<float>(index)},
                           {kPanelSize.x - 40, kRowHeight - 10});
    auto& item = object.AddComponent<ABTestItem>();
    item.key_ = row.key;
    engine::GameObject& nameObject =
        object.CreateChild("nameText", {0.5f, 1.0f}, {0, -20}, {kPanelSize.x - 60, 36});
    item.nameText.Reset(&ui::AddText(
        nameObject, row.name,
        {.size = 28, .alignment = engine::TextAnchor::MiddleLeft, .color = ui::kTitleInk}));
    // A negative or zero count gives a row without toggles, and a count above five is cut to five.
    const std::size_t count = std::min<std::size_t>(
        kMaxGroups, row.group_count > 0 ? static_cast<std::size_t>(row.group_count) : 0);
    for (std::size_t group = 1; group <= count; ++group) {
        const std::string_view cell = GroupCell(row, group);
        const auto value = ABTestItem::GroupValue(cell);
        if (!value) {
            engine::log::Warn("ABTest " + row.name + ": group " + std::to_string(group) +
                              " is not \"value-description\": " + std::string(cell));
            continue;
        }
        // The place follows the group number, so group 1 is centred at x 80 and group 2 at 200,
        // and a skipped cell leaves a gap.
        engine::GameObject& toggleObject = object.CreateChild(
            "toggle" + std::to_string(group), {0.0f, 0.0f},
            {20 + kToggleWidth * (static_cast<float>(group) - 0.5f), 40}, {kToggleWidth - 10, 56});
        ui::AddImage(toggleObject, "", {.color = kCheckOff, .missing = kCheckOff});
        engine::GameObject& mark = ui::Fill(toggleObject, "checkmark", {-8, -8});
        auto& markImage =
            ui::AddImage(mark, "", {.color = kCheckOn, .missing = kCheckOn, .hits = false});
        // GroupValue has already found a "-", so the search cannot miss and the label is the text
        // behind it.
        ui::AddText(ui::Fill(toggleObject, "label"), std::string(cell.substr(cell.find('-') + 1)),
                    {.size = 18, .color = ui::kBodyInk});
        // Taken before the push, this is the index the new entry will get. It can differ from the
        // group number: when group 2 is skipped, group 3 gets slot 1.
        const std::size_t slot = item.values_.size();
        auto& toggle = ui::AddToggle(toggleObject, &markImage,
                                     [&item, slot](bool on) { item.OnToggle(slot, on); });
        // Both lists must grow together, since OnToggle and Show use one index for the two.
        item.values_.push_back(*value);
        item.toggles_.emplace_back(&toggle);
    }
    return item;
}

// Only hides the root; the rows and their toggles are kept.
void ABTestDialog::OnCloseClick() {
    gameObject().SetActive(false);
}

ABTestDialog& ShowABTestDialog(engine::Scene& scene) {
    const auto* table = WumbleStaticDataManager::Instance().getDict<ABTestSData>();
    engine::GameObject* root = scene.Find(std::string(ABTestDialog::kScreenId));
    if (root == nullptr || root->GetComponent<ABTestDialog>() == nullptr) {
        root = &ui::AddScreenRoot(scene, std::string(ABTestDialog::kScreenId),
                                  ABTestDialog::kSortingOrder);
        root->persistent(true);
        ui::AddDim(*root, 0.6f);
        engine::GameObject& panel = ui::AddPanel(*root, "panel", {0.5f, 0.5f}, {0, 0}, kPanelSize,
                                                 sprites::kPanel, {.sliced = true});
        ui::AddText(panel.CreateChild("title", {0.5f, 1.0f}, {0, -50}, {600, 60}), "Experiments",
                    {.size = 36, .color = ui::kTitleInk, .bold = true});
        auto& dialog = root->AddComponent<ABTestDialog>();
        engine::GameObject& close = panel.CreateChild("Close", {0.5f, 0.0f}, {0, 60}, {240, 80});
        ui::AddImage(close, sprites::kButtonGreen, {.sliced = true});
        ui::AddText(ui::Fill(close, "label"), "Close", {.size = 32, .bold = true});
        ui::AddButton<&ABTestDialog::OnCloseClick>(close, dialog);
        if (table != nullptr) {
            std::size_t index = 0;
            for (const ABTestSData* row : table->Rows()) {
                BuildABTestItem(panel, index++, *row);
            }
        }
    }
    root->SetActive(true);
    if (table != nullptr) {
        // Runs after a fresh build as well, because building does not read the preferences. The
        // index advances for every table row, even when its object is not found, so later rows
        // keep their own numbers.
        std::size_t index = 0;
        for (const ABTestSData* row : table->Rows()) {
            if (engine::GameObject* object =
                    root->Find("panel/ABTestItem_" + std::to_string(index++))) {
                if (auto* item = object->GetComponent<ABTestItem>()) {
                    item->Show(*row);
                }
            }
        }
    }
    return *root->GetComponent<ABTestDialog>();
}

}  // namespace wumble
