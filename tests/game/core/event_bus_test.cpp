/*
 * Exercises event delivery, from the dispatcher keyed by plain names up to the two singleton
 * buses. A handler pairs an object with a member function, and a dispatch walks the list taken
 * when it started, in registration order. Registrations changed by a handler therefore count from
 * the next dispatch, but a listener whose connection object or lifetime token has gone is skipped
 * at once. The typed part combines compile-time checks of which records an event accepts with a
 * run on the main bus. The singletons outlive a test, so tests that use them remove what they
 * registered.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "tests/support/alloc_counter.hpp"

namespace wumble {
namespace {

// A listener that writes "<name>.<member>" into a shared journal when called.
struct Recorder {
    std::string name;
    // Borrowed: recorders share one journal, so it shows the order of calls across objects, and it
    // has to outlive them.
    std::vector<std::string>* journal;

    void OnA(void*, const EventArgs*) { journal->push_back(name + ".A"); }
    void OnB(void*, const EventArgs*) { journal->push_back(name + ".B"); }
};

class DispatcherTest : public ::testing::Test {
  protected:
    std::vector<std::string> journal;
    TEventDispatcher bus;
    Recorder x{"x", &journal};
    Recorder y{"y", &journal};
};

TEST_F(DispatcherTest, CallsHandlersInRegistrationOrderWithSenderAndArgs) {
    struct Probe {
        void* sender = nullptr;
        std::optional<int> seconds;
        void On(void* s, const EventArgs* args) {
            sender = s;
            // The cast gives null for a record of another type, which leaves seconds unset.
            if (const auto* a = EventArgsAs<ReOpenGameArgs>(args)) {
                seconds = a->seconds;
            }
        }
    } probe;
    // y comes before x and B before A, so the expected journal can come only from registration
    // order. The listener on "Other" must leave no entry.
    bus.AddEventListener("E", EventHandler::Bind<&Recorder::OnB>(y));
    bus.AddEventListener("E", EventHandler::Bind<&Recorder::OnA>(x));
    bus.AddEventListener("E", EventHandler::Bind<&Probe::On>(probe));
    bus.AddEventListener("Other", EventHandler::Bind<&Recorder::OnA>(y));
    int sender = 0;
    ReOpenGameArgs args;
    // The sender is compared by address and the record by its value, to show that both reach the
    // handler unchanged.
    args.seconds = 42;
    bus.DispatchEvent("E", &sender, &args);
    EXPECT_EQ(journal, (std::vector<std::string>{"y.B", "x.A"}));
    EXPECT_EQ(probe.sender, &sender);
    EXPECT_EQ(probe.seconds, 42);
    // A record of another type is not mistaken for the expected one.
    probe.seconds.reset();
    GridUpgradeArgs other;
    bus.DispatchEvent("E", nullptr, &other);
    EXPECT_FALSE(probe.seconds.has_value());
}

TEST_F(DispatcherTest, RemovalMatchesObjectAndMemberAndTakesLastOccurrence) {
    struct Case {
        const char* what;
        // Registrations as (recorder, member B?) in order, then one removal.
        std::vector<std::pair<Recorder*, bool>> added;
        std::pair<Recorder*, bool> removed;
        std::vector<std::string> expected;
    };
    // Both members take the base record, so either binding can be the lambda's result. A binding
    // made here equals one made earlier from the same object and member, which is what removal
    // relies on.
    auto bind = [](Recorder* r, bool b) {
        return b ? EventHandler::Bind<&Recorder::OnB>(*r) : EventHandler::Bind<&Recorder::OnA>(*r);
    };
    // The fourth case tells first from last: with x, y, x registered, removing the last x leaves
    // "x.A", "y.A", while removing the first would leave "y.A", "x.A".
    const std::vector<Case> cases = {
        {"same handler twice, one removal leaves one call",
         {{&x, false}, {&x, false}},
         {&x, false},
         {"x.A"}},
        {"other member of the same object is not removed", {{&x, false}}, {&x, true}, {"x.A"}},
        {"same member of another object is not removed", {{&x, false}}, {&y, false}, {"x.A"}},
        {"the last equal registration goes",
         {{&x, false}, {&y, false}, {&x, false}},
         {&x, false},
         {"x.A", "y.A"}},
        {"removal between others keeps their order",
         {{&y, true}, {&x, false}, {&y, false}},
         {&x, false},
         {"y.B", "y.A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A dispatcher for each case, so registrations do not carry over; the shared journal is
        // cleared by hand.
        TEventDispatcher local;
        for (const auto& [r, b] : c.added) {
            local.AddEventListener("E", bind(r, b));
        }
        local.RemoveEventListener("E", bind(c.removed.first, c.removed.second));
        journal.clear();
        local.DispatchEvent("E", nullptr, nullptr);
        EXPECT_EQ(journal, c.expected);
    }
}

TEST_F(DispatcherTest, LastRemovalDeletesTheNameAndUnknownNamesAreSilent) {
    const auto handler = EventHandler::Bind<&Recorder::OnA>(x);
    bus.RemoveEventListener("E", handler);  // nothing registered: silent
    bus.AddEventListener("E", handler);
    EXPECT_TRUE(bus.HasEvent("E"));
    // The name is known but this member was not registered, so nothing is removed and the name
    // stays.
    bus.RemoveEventListener("E", EventHandler::Bind<&Recorder::OnB>(x));
    EXPECT_TRUE(bus.HasEvent("E"));
    bus.RemoveEventListener("E", handler);
    // The name goes with its last handler, and dispatching it afterwards is as silent as
    // dispatching a name that was never used.
    EXPECT_FALSE(bus.HasEvent("E"));
    bus.DispatchEvent("E", nullptr, nullptr);
    bus.DispatchEvent("Nobody", nullptr, nullptr);
    EXPECT_TRUE(journal.empty());
}

// Handlers that change the registrations while being called.
struct Mutator {
    TEventDispatcher* bus;
    std::vector<std::string>* journal;
    // Used by RemoveVictim and AddVictim, which need it set; the other handlers do not touch it.
    Recorder* victim = nullptr;
    std::unique_ptr<Recorder>* owned = nullptr;
    // Points at the optional rather than at the connection, so that a handler can destroy the
    // connection in place.
    std::optional<EventConnection>* connection = nullptr;

    void RemoveSelf(void*, const EventArgs*) {
        journal->push_back("removeSelf");
        // Binds afresh instead of keeping the registered handler; equality of object and member
        // finds the entry.
        bus->RemoveEventListener("E", EventHandler::Bind<&Mutator::RemoveSelf>(*this));
    }
    void RemoveVictim(void*, const EventArgs*) {
        journal->push_back("removeVictim");
        bus->RemoveEventListener("E", EventHandler::Bind<&Recorder::OnA>(*victim));
    }
    void AddVictim(void*, const EventArgs*) {
        journal->push_back("addVictim");
        bus->AddEventListener("E", EventHandler::Bind<&Recorder::OnA>(*victim));
    }
    void DestroyConnection(void*, const EventArgs*) {
        journal->push_back("destroy");
        // Destroys the connection object, which the dispatcher takes as the listener being gone.
        // Disconnect, below, ends the registration but leaves the object alive.
        connection->reset();
    }
    void DisconnectOnly(void*, const EventArgs*) {
        journal->push_back("disconnect");
        (*connection)->Disconnect();
    }
};

TEST_F(DispatcherTest, DispatchRunsOverTheListTakenWhenItStarted) {
    // y is the victim. It is removed by the second handler before its own turn, yet still runs in
    // the first dispatch.
    Mutator m{&bus, &journal, &y};
    bus.AddEventListener("E", EventHandler::Bind<&Mutator::RemoveSelf>(m));
    bus.AddEventListener("E", EventHandler::Bind<&Mutator::RemoveVictim>(m));
    bus.AddEventListener("E", EventHandler::Bind<&Recorder::OnA>(x));
    bus.AddEventListener("E", EventHandler::Bind<&Recorder::OnA>(y));
    bus.DispatchEvent("E", nullptr, nullptr);
    // Unregistered handlers still run in the dispatch that was under way.
    EXPECT_EQ(journal, (std::vector<std::string>{"removeSelf", "removeVictim", "x.A", "y.A"}));
    journal.clear();
    // RemoveVictim runs again and finds y already removed, which is silent. RemoveSelf and y no
    // longer appear.
    bus.DispatchEvent("E", nullptr, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"removeVictim", "x.A"}));
}

TEST_F(DispatcherTest, HandlerAddedDuringDispatchRunsFromTheNextDispatch) {
    Mutator m{&bus, &journal, &y};
    bus.AddEventListener("E", EventHandler::Bind<&Mutator::AddVictim>(m));
    bus.DispatchEvent("E", nullptr, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"addVictim"}));
    journal.clear();
    bus.DispatchEvent("E", nullptr, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"addVictim", "y.A"}));
    // Each of the two dispatches added y once more, so there are two entries for it beside the
    // mutator. The second one was added during the last dispatch and has not run yet, hence the
    // single "y.A" above.
    EXPECT_EQ(bus.HandlerCount("E"), 3u);
}

TEST_F(DispatcherTest, DestroyedListenerIsSkippedButDisconnectedOneStillRuns) {
    struct Case {
        const char* what;
        bool destroy;
        std::vector<std::string> expected;
    };
    for (const Case& c : {Case{"destroyed", true, {"destroy"}},
                          Case{"only disconnected", false, {"disconnect", "x.A"}}}) {
        SCOPED_TRACE(c.what);
        journal.clear();
        TEventDispatcher local;
        std::optional<EventConnection> connection;
        // The two null pointers are members these handlers do not use; the last argument is the
        // connection they end.
        Mutator m{&local, &journal, nullptr, nullptr, &connection};
        // Registered ahead of the connection, so it acts while x is still waiting for its turn in
        // the same dispatch.
        local.AddEventListener("E", c.destroy ? EventHandler::Bind<&Mutator::DestroyConnection>(m)
                                              : EventHandler::Bind<&Mutator::DisconnectOnly>(m));
        connection.emplace(local.Connect("E", EventHandler::Bind<&Recorder::OnA>(x)));
        local.DispatchEvent("E", nullptr, nullptr);
        EXPECT_EQ(journal, c.expected);
        // Both ways of ending remove the registration and leave the mutator alone on the list.
        // They differ only in whether the call already pending is made.
        EXPECT_EQ(local.HandlerCount("E"), 1u);
    }
}

TEST_F(DispatcherTest, ObjectWithLifetimeTokenIsSkippedOnceGone) {
    struct Component {
        std::vector<std::string>* journal;
        // The character is never read; what matters is the ownership count, which the weak pointer
        // from Lifetime watches.
        std::shared_ptr<const void> alive = std::make_shared<char>(0);
        std::weak_ptr<const void> Lifetime() const { return alive; }
        void On(void*, const EventArgs*) { journal->push_back("component"); }
    };
    Component component{&journal};
    struct Killer {
        Component* target;
        void On(void*, const EventArgs*) { target->alive.reset(); }
    } killer{&component};
    // The killer is registered first, so the token has expired by the time the component's turn
    // comes. The component object itself still exists, which shows that the token alone decides.
    bus.AddEventListener("E", EventHandler::Bind<&Killer::On>(killer));
    bus.AddEventListener("E", EventHandler::Bind<&Component::On>(component));
    bus.DispatchEvent("E", nullptr, nullptr);
    EXPECT_TRUE(journal.empty());
    // Identity ignores the guard: the registration can still be removed.
    bus.RemoveEventListener("E", EventHandler::Bind<&Component::On>(component));
    EXPECT_EQ(bus.HandlerCount("E"), 1u);
}

TEST_F(DispatcherTest, ConnectionEndsWithItsOwnerAndMovesWithoutDoubleRemoval) {
    {
        // Two equal registrations, each with its own connection, so that ending one must leave the
        // other in place.
        EventConnection a = bus.Connect("E", EventHandler::Bind<&Recorder::OnA>(x));
        EventConnection b = bus.Connect("E", EventHandler::Bind<&Recorder::OnA>(x));
        EventConnection moved = std::move(a);
        EXPECT_FALSE(a.Connected());  // NOLINT(bugprone-use-after-move): moved-from is empty
        EXPECT_TRUE(moved.Connected());
        bus.DispatchEvent("E", nullptr, nullptr);
        // Still two calls: the move handed over the registration without dropping or doubling it.
        EXPECT_EQ(journal.size(), 2u);
        b = EventConnection{};  // assignment ends the old registration
        EXPECT_EQ(bus.HandlerCount("E"), 1u);
    }
    // At the end of the scope only the moved connection still held a registration. The two empty
    // ones remove nothing, so the name is gone.
    EXPECT_FALSE(bus.HasEvent("E"));
}

TEST_F(DispatcherTest, ExceptionPropagatesAndSkipsLaterHandlers) {
    struct Thrower {
        void On(void*, const EventArgs*) { throw std::runtime_error("boom"); }
    } thrower;
    bus.AddEventListener("E", EventHandler::Bind<&Recorder::OnA>(x));
    bus.AddEventListener("E", EventHandler::Bind<&Thrower::On>(thrower));
    bus.AddEventListener("E", EventHandler::Bind<&Recorder::OnA>(y));
    // The dispatcher lets the exception through to the raiser. x ran before it, and y, registered
    // after the thrower, is not reached.
    EXPECT_THROW(bus.DispatchEvent("E", nullptr, nullptr), std::runtime_error);
    EXPECT_EQ(journal, (std::vector<std::string>{"x.A"}));
}

TEST(EventBuses, ConnectionOutlivingTheWelfareBusIsHarmless) {
    std::vector<std::string> journal;
    Recorder r{"r", &journal};
    WelfareCenterEventManager::CreateInstance();
    EventConnection c = WelfareCenterEventManager::Instance().Connect(
        "a/zint/orchel/bonus_center/info", EventHandler::Bind<&Recorder::OnA>(r));
    WelfareCenterEventManager::Instance().DispatchEvent("a/zint/orchel/bonus_center/info");
    // A different path with no listener, so the journal keeps its single entry.
    WelfareCenterEventManager::Instance().DispatchEvent("a/zint/orchel/bonus_center/other");
    EXPECT_EQ(journal, (std::vector<std::string>{"r.A"}));
    WelfareCenterEventManager::DestroyInstance();
    // The connection notices that its bus has gone, so the late Disconnect has nothing to do.
    EXPECT_FALSE(c.Connected());
    c.Disconnect();  // must not touch the destroyed bus
    // A new bus starts empty.
    EXPECT_FALSE(WelfareCenterEventManager::Instance().HasEvent("a/zint/orchel/bonus_center/info"));
    // Asking for the instance above made a new bus, which is removed again so that later tests
    // start without one.
    WelfareCenterEventManager::DestroyInstance();
}

TEST(EventBuses, HandlerMayEndTheWelfareBusWhileItDispatches) {
    struct Ender {
        std::vector<std::string>* journal;
        void On(void*, const EventArgs*) {
            journal->push_back("end");
            // Ends the bus while its own DispatchEvent is still on the call stack. Nothing after
            // the dispatch may use the local reference to it; the checks go through the static
            // HasInstance and the connection.
            WelfareCenterEventManager::DestroyInstance();
        }
    };
    std::vector<std::string> journal;
    Ender ender{&journal};
    Recorder after{"after", &journal};
    WelfareCenterEventManager::CreateInstance();
    auto& bus = WelfareCenterEventManager::Instance();
    EventConnection first = bus.Connect(PrizeCenter::EventDefine::Welfare_Reward,
                                        EventHandler::Bind<&Ender::On>(ender));
    EventConnection second = bus.Connect(PrizeCenter::EventDefine::Welfare_Reward,
                                         EventHandler::Bind<&Recorder::OnA>(after));
    bus.DispatchEvent(PrizeCenter::EventDefine::Welfare_Reward);
    // The list taken at the start still runs; the connections outlive the bus.
    EXPECT_EQ(journal, (std::vector<std::string>{"end", "after.A"}));
    EXPECT_FALSE(WelfareCenterEventManager::HasInstance());
    EXPECT_FALSE(first.Connected());
}

TEST(EventBuses, MainAndWelfareBusesAreSeparate) {
    std::vector<std::string> journal;
    Recorder r{"r", &journal};
    // The same recorder listens on both buses with different members, so the journal tells which
    // bus delivered.
    auto mainConnection = EventManager::Instance().Connect(EventDefine::ADShow,
                                                           EventHandler::Bind<&Recorder::OnA>(r));
    auto welfareConnection = WelfareCenterEventManager::Instance().Connect(
        PrizeCenter::EventDefine::ADShow, EventHandler::Bind<&Recorder::OnB>(r));
    EventManager::Instance().DispatchEvent(EventDefine::ADShow);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.A"}));
    EXPECT_EQ(&EventManager::Instance(), &EventManager::Instance());
    // Clears the main bus only: raising its event again adds nothing, while the welfare listener
    // still writes "r.B".
    EventManager::Instance().Dispose();
    EventManager::Instance().DispatchEvent(EventDefine::ADShow);
    WelfareCenterEventManager::Instance().DispatchEvent(PrizeCenter::EventDefine::ADShow);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.A", "r.B"}));
    welfareConnection.Disconnect();
    WelfareCenterEventManager::DestroyInstance();
}

// Listeners of the typed bus: each member takes the record of the event it serves, or the base.
struct TypedListener {
    std::vector<std::string>* journal;
    void OnOpen(void*, const OpenHouseArgs* args) {
        // An event may be raised without its record, so typed handlers have to accept null.
        journal->push_back(args != nullptr ? "open" : "open without record");
    }
    void OnCity(void*, const ChangeCityTimeArgs* args) {
        // -1 marks a missing record and so keeps it apart from a real number of seconds.
        journal->push_back("city " + std::to_string(args != nullptr ? args->seconds : -1));
    }
    void OnAny(void*, const EventArgs*) { journal->push_back("any"); }
    void OnMerge(void*, const MergeHouseArg*) {}
    void NotAHandler(int) {}
};

// Turns a call that does not compile into a false value, so the forbidden combinations can be
// asserted here as well as the permitted ones. Raisable and Bindable work the same way.
template <class Bus, class Id, class Handler>
concept Connectable = requires(Bus& bus, const Id& id, Handler handler) {
    bus.Connect(id, std::move(handler));
};
template <class Bus, class Id, class Record>
concept Raisable = requires(Bus& bus, const Id& id, const Record* record) {
    bus.DispatchEvent(id, nullptr, record);
};
template <auto Member, class C>
concept Bindable = requires(C& object) {
    EventHandler::Bind<Member>(object);
};

// The type that binding this member yields. It carries the record the member takes, and no
// listener has to be built to name it.
template <auto Member>
using HandlerOf = decltype(EventHandler::Bind<Member>(std::declval<TypedListener&>()));
using OpenHouseId = decltype(EventDefine::OpenHouse);
using SellBuildingId = decltype(EventDefine::SellBuilding);

// A listener reaches only the events whose record its member takes; the base record takes all.
static_assert(Connectable<EventManager, OpenHouseId, HandlerOf<&TypedListener::OnOpen>>);
static_assert(!Connectable<EventManager, OpenHouseId, HandlerOf<&TypedListener::OnMerge>>);
static_assert(!Connectable<EventManager, OpenHouseId, HandlerOf<&TypedListener::OnCity>>);
// An event without a record refuses a listener that expects one, though the base record below is
// accepted.
static_assert(!Connectable<EventManager, SellBuildingId, HandlerOf<&TypedListener::OnOpen>>);
static_assert(Connectable<EventManager, SellBuildingId, HandlerOf<&TypedListener::OnAny>>);
static_assert(Connectable<EventManager, OpenHouseId, HandlerOf<&TypedListener::OnAny>>);
// A list of names of mixed records takes listeners of the base record only.
static_assert(Connectable<EventManager, EventName, HandlerOf<&TypedListener::OnAny>>);
// Through the general name the event's record type is no longer known, so a listener of one
// particular record is refused even where the event would match.
static_assert(!Connectable<EventManager, EventName, HandlerOf<&TypedListener::OnOpen>>);
// The main bus has no names outside its catalogue; the welfare bus's request paths take the base.
static_assert(!Connectable<EventManager, std::string_view, HandlerOf<&TypedListener::OnAny>>);
static_assert(
    Connectable<WelfareCenterEventManager, std::string_view, HandlerOf<&TypedListener::OnAny>>);
static_assert(
    !Connectable<WelfareCenterEventManager, std::string_view, HandlerOf<&TypedListener::OnOpen>>);
// A raiser passes the event's record or none.
static_assert(Raisable<EventManager, OpenHouseId, OpenHouseArgs>);
static_assert(!Raisable<EventManager, OpenHouseId, MergeHouseArg>);
// The base record is enough for a listener but not for a raiser: listeners of OpenHouseArgs would
// otherwise be handed something that is not one.
static_assert(!Raisable<EventManager, OpenHouseId, EventArgs>);
static_assert(!Raisable<EventManager, SellBuildingId, MergeHouseArg>);
static_assert(!Raisable<EventManager, EventName, OpenHouseArgs>);
// Only members shaped (sender, record) bind.
static_assert(Bindable<&TypedListener::OnOpen, TypedListener>);
// A single int parameter does not have the sender and record shape.
static_assert(!Bindable<&TypedListener::NotAHandler, TypedListener>);

TEST(EventBuses, TypedListenersGetTheirRecordInRegistrationOrder) {
    std::vector<std::string> journal;
    TypedListener listener{&journal};
    auto& bus = EventManager::Instance();
    // Keeps the registrations alive until the vector is cleared; a connection dropped earlier
    // would end its own at once.
    std::vector<EventConnection> connections;
    connections.push_back(
        bus.Connect(EventDefine::OpenHouse, EventHandler::Bind<&TypedListener::OnAny>(listener)));
    connections.push_back(
        bus.Connect(EventDefine::OpenHouse, EventHandler::Bind<&TypedListener::OnOpen>(listener)));
    connections.push_back(
        bus.Connect(EventDefine::CityChange, EventHandler::Bind<&TypedListener::OnCity>(listener)));
    // Walks events of different record types as general names, which works because OnAny takes the
    // base record.
    for (const EventName name :
         std::initializer_list<EventName>{EventDefine::CityChange, EventDefine::SellBuilding}) {
        connections.push_back(
            bus.Connect(name, EventHandler::Bind<&TypedListener::OnAny>(listener)));
    }
    OpenHouseArgs open;
    bus.DispatchEvent(EventDefine::OpenHouse, nullptr, &open);
    // Raised without a record: both listeners still run, and the typed one sees null.
    bus.DispatchEvent(EventDefine::OpenHouse);
    ChangeCityTimeArgs change;
    change.seconds = 20;
    bus.DispatchEvent(EventDefine::CityChange, nullptr, &change);
    bus.DispatchEvent(EventDefine::SellBuilding, nullptr, nullptr);
    EXPECT_EQ(journal, (std::vector<std::string>{"any", "open", "any", "open without record",
                                                 "city 20", "any", "any"}));
    EXPECT_EQ(bus.HandlerCount(EventDefine::OpenHouse), 2u);
    // Removes by handler although a connection for it is still held. Clearing the vector later
    // copes with an entry that has already gone.
    bus.RemoveEventListener(EventDefine::OpenHouse,
                            EventHandler::Bind<&TypedListener::OnOpen>(listener));
    EXPECT_EQ(bus.HandlerCount(EventDefine::OpenHouse), 1u);
    connections.clear();
    EXPECT_FALSE(bus.HasEvent(EventDefine::CityChange));
}

// A handler that raises an event of the same bus, so dispatches nest.
struct Nester {
    TEventDispatcher* bus;
    int* calls;
    // Raises "Inner" while "Outer" is still being walked, so the dispatcher needs a separate list
    // for each depth.
    void Outer(void*, const EventArgs*) {
        ++*calls;
        bus->DispatchEvent("Inner", nullptr, nullptr);
    }
    void Inner(void*, const EventArgs*) { ++*calls; }
};

TEST_F(DispatcherTest, RepeatedDispatchesAllocateNothing) {
    int calls = 0;
    Nester nester{&bus, &calls};
    bus.AddEventListener("Outer", EventHandler::Bind<&Nester::Outer>(nester));
    for (int i = 0; i < 3; ++i) {
        bus.AddEventListener("Inner", EventHandler::Bind<&Nester::Inner>(nester));
        bus.AddEventListener("Outer", EventHandler::Bind<&Recorder::OnA>(x));
    }
    // The warm-up has to nest as deeply as the measured calls, or the inner depth would allocate
    // its buffer while being counted.
    bus.DispatchEvent("Outer", nullptr, nullptr);  // sizes the buffers of both depths
    journal.clear();
    // Room for the three entries to come, so the journal's own growth is not counted. This stands
    // before the allocation scope for the same reason.
    journal.reserve(16);
    calls = 0;
    const test::AllocationScope allocations;
    bus.DispatchEvent("Outer", nullptr, nullptr);
    bus.DispatchEvent("Inner", nullptr, nullptr);
    EXPECT_EQ(allocations.Count(), 0u);
    // The outer dispatch gives one Outer call and three nested Inner calls, and the direct one
    // three more, 7 in all. The three journal entries come from x on "Outer".
    EXPECT_EQ(calls, 1 + 3 + 3);
    EXPECT_EQ(journal.size(), 3u);
}

TEST(EventCatalogue, NamesAreDistinctAndShaped) {
    // A set drops duplicates, so equal sizes mean that no name occurs twice.
    const std::set<std::string_view> main(EventDefine::All.begin(), EventDefine::All.end());
    EXPECT_EQ(main.size(), EventDefine::All.size());
    const std::set<std::string_view> welfare(PrizeCenter::EventDefine::All.begin(),
                                             PrizeCenter::EventDefine::All.end());
    EXPECT_EQ(welfare.size(), PrizeCenter::EventDefine::All.size());
    // The shape check covers the main catalogue: no empty names and no spaces. The welfare names
    // are checked above for being distinct.
    for (auto name : EventDefine::All) {
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find(' '), std::string_view::npos) << name;
    }
    // Pins the ends of the lists, so a name put before the first or after the last shows up here.
    EXPECT_EQ(EventDefine::All.front(), "OfflineEvent::ReOpenGame");
    EXPECT_EQ(EventDefine::All.back(), "AD::Close");
    EXPECT_EQ(PrizeCenter::EventDefine::All.back(), "welfare-bubble-reborn_explode");
}

}  // namespace
}  // namespace wumble
