// Compiled by ctest, not linked: with WUMBLE_CASE 0 the file must compile, and with each other
// case it must not, because that case binds or raises an event with a record of another type.

#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"

namespace wumble {

struct Listener {
    void OnOpen(void*, const OpenHouseArgs*) {}
    void OnMerge(void*, const MergeHouseArg*) {}
};

[[maybe_unused]] void Check(Listener& listener) {
    auto& bus = EventManager::Instance();
#if WUMBLE_CASE == 0
    auto connection =
        bus.Connect(EventDefine::OpenHouse, EventHandler::Bind<&Listener::OnOpen>(listener));
    OpenHouseArgs args;
    bus.DispatchEvent(EventDefine::OpenHouse, nullptr, &args);
#elif WUMBLE_CASE == 1
    // A listener of "Merge::MergeHouse" records on "Merge::OpenHouse".
    auto connection =
        bus.Connect(EventDefine::OpenHouse, EventHandler::Bind<&Listener::OnMerge>(listener));
#elif WUMBLE_CASE == 2
    // A record-taking listener on an event without a record.
    auto connection =
        bus.Connect(EventDefine::SellBuilding, EventHandler::Bind<&Listener::OnOpen>(listener));
#elif WUMBLE_CASE == 3
    // A raiser passing the wrong record.
    MergeHouseArg args;
    bus.DispatchEvent(EventDefine::OpenHouse, nullptr, &args);
#endif
}

}  // namespace wumble
