#pragma once

#include <string_view>
#include <type_traits>

#include "game/core/event_args.hpp"

namespace wumble {

// The identifier of one event of a bus: its name, and the record it carries (`void` for none).
// Raisers pass a record of that type and listeners take that type (or a base of it), so a handler
// bound to the wrong event fails to compile:
//
//   static constexpr EventId<OpenHouseArgs> OpenHouse{"Merge::OpenHouse"};
//   bus.Connect(EventDefine::OpenHouse, EventHandler::Bind<&Listener::OnOpen>(listener));
//   // with void Listener::OnOpen(void* sender, const OpenHouseArgs* args);
//
// A record is optional: a handler is also called with nullptr.
template <class Args = void>
class EventId {
    static_assert(std::is_void_v<Args> || std::is_base_of_v<EventArgs, Args>,
                  "an event carries a record derived from EventArgs, or none");

  public:
    using ArgsType = Args;

    constexpr explicit EventId(std::string_view name) : name_(name) {}

    [[nodiscard]] constexpr std::string_view Name() const { return name_; }

    friend constexpr bool operator==(const EventId& id, std::string_view name) {
        return id.name_ == name;
    }

  private:
    std::string_view name_;
};

// The name of an event whatever its record, for listeners that take the base record (and so accept
// any event) and for lists of events of different records.
class EventName {
  public:
    constexpr explicit EventName(std::string_view name) : name_(name) {}
    template <class Args>
    constexpr EventName(const EventId<Args>& id) : name_(id.Name()) {}  // NOLINT: any id is a name

    [[nodiscard]] constexpr std::string_view Name() const { return name_; }

  private:
    std::string_view name_;
};

// True when a handler taking `const HandlerArgs*` may listen to an event carrying `EventRecord`:
// the handler takes the event's record or one of its bases; an event without a record reaches
// handlers of the base record only.
template <class HandlerArgs, class EventRecord>
concept HandlesRecord = std::is_same_v<HandlerArgs, EventArgs> ||
    (!std::is_void_v<EventRecord> && std::is_base_of_v<HandlerArgs, EventRecord>);

}  // namespace wumble
