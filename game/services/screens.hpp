#pragma once

#include <cstdint>
#include <string_view>

namespace wumble {

// What a screen is opened with: the amount and the kind its Open... name takes (a coin amount and
// its source, a puzzle or dialog type); unused fields stay 0.
struct ScreenArgs {
    std::int64_t amount = 0;
    std::int32_t kind = 0;
};

// The ids of the screens that callers below the UI frame open.
namespace ScreenId {
inline constexpr std::string_view NoSlotTip = "NoSlotTip";
inline constexpr std::string_view Puzzle = "PuzzleOrRaffleUI.ShowPuzzle";
inline constexpr std::string_view EvaluateDialog = "EvaluateDialog";
inline constexpr std::string_view TrailEffect = "TrailEffect";
}  // namespace ScreenId

// The router's screens by id, for callers below the UI frame. While no router serves them nothing
// opens and Open answers false (the board then runs its own no-slot tip).
class Screens {
  public:
    static constexpr std::string_view kName = "Screens";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~Screens() = default;
    // Opens the screen registered under `id`; false when none is.
    virtual bool Open(std::string_view id, const ScreenArgs& args) = 0;

  protected:
    Screens() = default;
    Screens(const Screens&) = default;
    Screens& operator=(const Screens&) = default;
};

class Screens::Null : public Screens {
  public:
    bool Open(std::string_view /*id*/, const ScreenArgs& /*args*/) override { return false; }
};

}  // namespace wumble
