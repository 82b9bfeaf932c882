#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/weak_ref.hpp"

namespace engine {
class Scene;
}

namespace wumble {

struct ABTestSData;

// One experiment row of the testers' panel: its name and one toggle per group ("toggle1" …).
// The toggle whose group's value equals the row's preference (-1 while it is unset) is on;
// turning one on stores its group's value under the row's key and turns the others off.
class ABTestItem final : public engine::Component {
  public:
    engine::WeakRef<engine::Text> nameText;

    void Show(const ABTestSData& row);
    void OnToggle(std::size_t group, bool on);

    // The value of a group's cell "value-description"; none when it does not start with a
    // whole number followed by "-".
    [[nodiscard]] static std::optional<std::int32_t> GroupValue(std::string_view cell);

  private:
    friend ABTestItem& BuildABTestItem(engine::GameObject& parent, std::size_t index,
                                       const ABTestSData& row);
    std::string key_;
    // Per shown group: its value and its toggle.
    std::vector<std::int32_t> values_;
    std::vector<engine::WeakRef<engine::Toggle>> toggles_;
};

// The testers' experiment panel: a row per experiment of the "abtest" table.
class ABTestDialog final : public engine::Component {
  public:
    static constexpr std::string_view kScreenId = "ABTestDialog";
    static constexpr int kSortingOrder = 850;

    void OnCloseClick();
};

// Shows the panel, building it (a persistent scene root) the first time; each showing reads the
// stored groups afresh.
ABTestDialog& ShowABTestDialog(engine::Scene& scene);

}  // namespace wumble
