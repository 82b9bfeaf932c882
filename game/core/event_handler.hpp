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

template <class Args>
class TypedEventHandler;

// The record type a handler member takes: `void (C::*)(void* sender, const A* args)` gives A.
template <class Member>
struct EventMemberArgs {};
template <class C, class A>
struct EventMemberArgs<void (C::*)(void*, const A*)> {
    using type = A;
};
template <class C, class A>
struct EventMemberArgs<void (C::*)(void*, const A*) const> {
    using type = A;
};
template <class C, class A>
struct EventMemberArgs<void (C::*)(void*, const A*) noexcept> {
    using type = A;
};
template <class C, class A>
struct EventMemberArgs<void (C::*)(void*, const A*) const noexcept> {
    using type = A;
};
template <auto Member>
using EventMemberArgsT = typename EventMemberArgs<decltype(Member)>::type;

// A member function that can handle events: (void* sender, const A* args), A an event record.
template <auto Member, class C>
constexpr bool IsEventMember() {
    if constexpr (requires { typename EventMemberArgsT<Member>; }) {
        using Args = EventMemberArgsT<Member>;
        return std::is_base_of_v<EventArgs, Args> &&
               std::is_invocable_v<decltype(Member), C&, void*, const Args*>;
    } else {
        return false;
    }
}
template <auto Member, class C>
concept EventMember = IsEventMember<Member, C>();

// One handler of the bus: a member function bound to an object. Two handlers are equal when they
// name the same member function of the same object, so a removal matches what was registered.
//
// A handler may carry a liveness guard; a dispatch skips a guarded handler whose guard expired
// (its object was destroyed), even when the dispatch took its snapshot before that.
class EventHandler {
  public:
    // `Member` is a member function of C taking (void* sender, const A* args), A an event record;
    // the result remembers A so that a bus accepts it only for events that carry an A. A handler
    // receives nullptr when the record is absent or of another type. For objects with a
    // Lifetime() token the guard is that token.
    template <auto Member, class C>
    requires EventMember<Member, C>
    [[nodiscard]] static TypedEventHandler<EventMemberArgsT<Member>> Bind(C& object);

    // As above with an explicit guard owned by (or outliving no longer than) the object.
    template <auto Member, class C>
    requires EventMember<Member, C>
    [[nodiscard]] static TypedEventHandler<EventMemberArgsT<Member>> Bind(
        C& object, std::weak_ptr<const void> guard);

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

  protected:
    using Thunk = void (*)(void* object, void* sender, const EventArgs* args);

    EventHandler(void* object, Thunk thunk) : object_(object), thunk_(thunk) {}

  private:
    void* object_;
    Thunk thunk_;
    std::weak_ptr<const void> guard_;
    bool guarded_ = false;
};

// A handler that remembers the record its member takes; converts to the plain handler.
template <class Args>
class TypedEventHandler : public EventHandler {
  public:
    using ArgsType = Args;

  private:
    friend class EventHandler;

    TypedEventHandler(void* object, Thunk thunk) : EventHandler(object, thunk) {}

    // One instantiation per (member, class): its address is the member's identity.
    template <auto Member, class C>
    static void Call(void* object, void* sender, const EventArgs* args) {
        if constexpr (std::is_same_v<Args, EventArgs>) {
            std::invoke(Member, *static_cast<C*>(object), sender, args);
        } else {
            std::invoke(Member, *static_cast<C*>(object), sender, EventArgsAs<Args>(args));
        }
    }
};

template <auto Member, class C>
requires EventMember<Member, C> TypedEventHandler<EventMemberArgsT<Member>> EventHandler::Bind(
    C& object) {
    using Handler = TypedEventHandler<EventMemberArgsT<Member>>;
    Handler handler(static_cast<void*>(std::addressof(object)), &Handler::template Call<Member, C>);
    if constexpr (HasLifetime<C>) {
        handler.Guard(object.Lifetime());
    }
    return handler;
}

template <auto Member, class C>
requires EventMember<Member, C> TypedEventHandler<EventMemberArgsT<Member>> EventHandler::Bind(
    C& object, std::weak_ptr<const void> guard) {
    using Handler = TypedEventHandler<EventMemberArgsT<Member>>;
    Handler handler(static_cast<void*>(std::addressof(object)), &Handler::template Call<Member, C>);
    handler.Guard(std::move(guard));
    return handler;
}

}  // namespace wumble
