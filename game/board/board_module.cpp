#include "game/board/board_module.hpp"

#include <memory>

#include "game/board/merge_manager.hpp"
#include "game/services/board_slots.hpp"
#include "game/services/game_context.hpp"

namespace wumble {

namespace {

// The live board's slots; without a board every slot counts as taken and none can be bought.
class LiveBoardSlots final : public BoardSlots {
  public:
    std::int32_t GetActiveSlotCount() override {
        const MergeManager* manager = MergeManager::instance;
        return manager != nullptr ? manager->GetActiveSlotCount() : 25;
    }
    std::optional<std::int32_t> GetAdSlotIndex() override {
        const MergeManager* manager = MergeManager::instance;
        const ItemSlot* slot = manager != nullptr ? manager->GetAdGridItemSlot() : nullptr;
        return slot != nullptr ? std::optional<std::int32_t>(slot->index) : std::nullopt;
    }
};

}  // namespace

void InstallBoard(GameContext& context) {
    context.Provide<BoardSlots>(std::make_unique<LiveBoardSlots>());
}

}  // namespace wumble
