#include "tests/game/board/board_fixture.hpp"
#include "tests/support/alloc_counter.hpp"

namespace wumble::testing {
namespace {

// A busy board's frames (every piece producing, pop-ups showing and hiding, the spawner counting
// down) allocate nothing of their own. The coin ledger is left out: what it does with the coins
// is its own.
TEST_F(BoardScene, SteadyFramesOfABusyBoardAllocateNothing) {
    std::vector<Placed> board;
    for (std::int32_t i = 0; i < 9; ++i) {
        board.push_back({i, 10001 + i});
    }
    Place(board);
    Build();
    std::int64_t coins = 0;
    BoardSeams::Instance().CurrencyManager.AddCoins = [&coins](std::int64_t n) { coins += n; };
    HouseSpawner::instance->timeToSpawnNewChest = 1.0e9f;
    HouseSpawner::instance->timer = 1.0e9f;
    Advance(5.0f);
    const std::int64_t before = coins;
    const wumble::test::AllocationScope allocations;
    Advance(10.0f);
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_GT(coins, before) << "the pieces produced during the measured frames";
    EXPECT_FALSE(HouseSpawner::instance->GetGridFull());
}

}  // namespace
}  // namespace wumble::testing
