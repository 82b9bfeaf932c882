#include "game/economy/currency_manager.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/service.hpp"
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
    // The ledger's own work is left out: a ledger that only counts.
    struct CountingLedger final : CoinLedger::Null {
        std::int64_t coins = 0;
        void AddCoins(std::int64_t n) override { coins += n; }
        std::string GetSuffix(std::int64_t n) override { return CurrencyManager::GetSuffix(n); }
    } ledger;
    const auto ledgerInstalled = Install<CoinLedger>(ledger);
    std::int64_t& coins = ledger.coins;
    HouseSpawner::instance->timeToSpawnNewChest = 1.0e9f;
    HouseSpawner::instance->timer = 1.0e9f;
    // The idle hints' record reaches the fixture's log, which copies its name (longer than a
    // short string) into the heap: they are measured with auto-merge running instead.
    root().Find("AFKTips")->SetActive(false);
    Advance(5.0f);
    const std::int64_t before = coins;
    // The fixture's log of sounds and records keeps room of its own: only the board is measured.
    records().sounds.reserve(4096);
    records().records.reserve(4096);
    const wumble::test::AllocationScope allocations;
    Advance(10.0f);
    EXPECT_EQ(allocations.Count(), 0u);
    EXPECT_GT(coins, before) << "the pieces produced during the measured frames";
    EXPECT_FALSE(HouseSpawner::instance->GetGridFull());
}

}  // namespace
}  // namespace wumble::testing
