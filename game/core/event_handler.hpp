#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

#include "game/core/event_args.hpp"

namespace wumble {

// An object that exposes a liveness token: the token expires when the object is destroyed.
// Scene components (engine::Component::Lifetime) satisfy it.
template <class C>
concept HasLifetime = requires(const C& object) {
    { object.Lifetime() } -> std::convertible_to<std::weak_ptr<const void>>;
};

// One handler of the bus: a member function bound to an object. Two handlers are equal when they
// name the same member function of the same object, so a removal matches what was registered.
//
// A handler may carry a liveness guard; a dispatch skips a guarded handler whose guard expired
// (its object was destroyed), even when the dispatch took its snapshot before that.
class EventHandler {
  public:
    // `Member` is a member function of C callable as (void* sender, const EventArgs* args).
    // For objects with a Lifetime() token the guard is that token.
    template <auto Member, class C>
    requires std::is_invocable_v<decltype(Member), C&, void*, const EventArgs*>
    [[nodiscard]] static EventHandler Bind(C& object) {
        EventHandler handler(static_cast<void*>(std::addressof(object)), &Call<Member, C>);
        if constexpr (HasLifetime<C>) {
            handler.Guard(object.Lifetime());
        }
        return handler;
    }

    // As above with an explicit guard owned by (or outliving no longer than) the object.
    template <auto Member, class C>
    requires std::is_invocable_v<decltype(Member), C&, void*, const EventArgs*>
    [[nodiscard]] static EventHandler Bind(C& object, std::weak_ptr<const void> guard) {
        EventHandler handler(static_cast<void*>(std::addressof(object)), &Call<Member, C>);
        handler.Guard(std::move(guard));
        return handler;
    }

    void Guard(std::weak_ptr<const void> guard) {
        guard_ = std::move(guard);
        guarded_ = true;
    }

    // True when the handler's object is known to be destroyed.
    [[nodiscard]] bool Expired() const { return guarded_ && guard_.expired(); }
    [[nodiscard]] bool IsGuardedBy(const std::shared_ptr<const void>& token) const {
        return guarded_ && !guard_.owner_before(token) && !token.owner_before(guard_);
    }

    void operator()(void* sender, const EventArgs* args) const { thunk_(object_, sender, args); }

    friend bool operator==(const EventHandler& a, const EventHandler& b) {
        return a.object_ == b.object_ && a.thunk_ == b.thunk_;
    }

  private:
    using Thunk = void (*)(void* object, void* sender, const EventArgs* args);

    EventHandler(void* object, Thunk thunk) : object_(object), thunk_(thunk) {}

    // One instantiation per (member, class): its address is the member's identity.
    template <auto Member, class C>
    static void Call(void* object, void* sender, const EventArgs* args) {
        std::invoke(Member, *static_cast<C*>(object), sender, args);
    }

    void* object_;
    Thunk thunk_;
    std::weak_ptr<const void> guard_;
    bool guarded_ = false;
};

}  // namespace wumble
