#pragma once

#include <cstdint>
#include <optional>

#include <string_view>

namespace wumble {

// The board's slots as the UI frame reads them (the router's no-slot tip). Without a board every
// slot counts as taken and none can be bought.
class BoardSlots {
  public:
    static constexpr std::string_view kName = "BoardSlots";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~BoardSlots() = default;
    // Enabled board slots.
    virtual std::int32_t GetActiveSlotCount() = 0;
    // The slot that can be unlocked by video; none when no such slot exists.
    virtual std::optional<std::int32_t> GetAdSlotIndex() = 0;

  protected:
    BoardSlots() = default;
    BoardSlots(const BoardSlots&) = default;
    BoardSlots& operator=(const BoardSlots&) = default;
};

class BoardSlots::Null : public BoardSlots {
  public:
    std::int32_t GetActiveSlotCount() override { return 25; }
    std::optional<std::int32_t> GetAdSlotIndex() override { return std::nullopt; }
};

}  // namespace wumble
