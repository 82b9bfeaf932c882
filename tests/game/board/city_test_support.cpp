#include "tests/game/board/city_test_support.hpp"

namespace wumble::testing {
namespace {

// Before any test runs (and so before the registry loads its tables), the building table is the
// test ladder.
[[maybe_unused]] const bool kTablesInstalled = [] {
    engine::Resources::Instance().OverrideText("CSV/building", TestBuildingTable());
    return true;
}();

}  // namespace
}  // namespace wumble::testing
