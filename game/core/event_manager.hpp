#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>
#include <utility>

#include "game/core/event_dispatcher.hpp"
#include "game/core/event_id.hpp"
#include "game/core/singleton.hpp"

namespace wumble {

// The operations shared by the two buses. Events are named by their identifiers (EventId): a
// raiser passes the record the identifier names, and a listener's member takes that record (or
// the base record, which accepts any event; see HandlesRecord). Handlers run in registration
// order.
class EventBus {
  public:
    template <class Args, class HandlerArgs>
    requires HandlesRecord<HandlerArgs, Args>
    void AddEventListener(const EventId<Args>& eventID, TypedEventHandler<HandlerArgs> function) {
        m_eventDispatcher.AddEventListener(eventID.Name(), std::move(function));
    }
    void AddEventListener(EventName eventID, TypedEventHandler<EventArgs> function) {
        m_eventDispatcher.AddEventListener(eventID.Name(), std::move(function));
    }
    // Removes the last registration of the same object and member; silent when there is none.
    void RemoveEventListener(EventName eventID, const EventHandler& function) {
        m_eventDispatcher.RemoveEventListener(eventID.Name(), function);
    }
    // The preferred form for listeners: keep the connection as a member, and the registration ends
    // with the listener.
    template <class Args, class HandlerArgs>
    requires HandlesRecord<HandlerArgs, Args>
    [[nodiscard]] EventConnection Connect(const EventId<Args>& eventID,
                                          TypedEventHandler<HandlerArgs> function) {
        return m_eventDispatcher.Connect(eventID.Name(), std::move(function));
    }
    [[nodiscard]] EventConnection Connect(EventName eventID,
                                          TypedEventHandler<EventArgs> function) {
        return m_eventDispatcher.Connect(eventID.Name(), std::move(function));
    }
    template <class Args>
    requires(!std::is_void_v<Args>) void DispatchEvent(const EventId<Args>& eventID,
                                                       void* dispatcher,
                                                       const std::type_identity_t<Args>* param) {
        m_eventDispatcher.DispatchEvent(eventID.Name(), dispatcher, param);
    }
    template <class Args>
    requires std::is_void_v<Args>
    void DispatchEvent(const EventId<Args>& eventID, void* dispatcher = nullptr,
                       std::nullptr_t /*param*/ = nullptr) {
        m_eventDispatcher.DispatchEvent(eventID.Name(), dispatcher, nullptr);
    }
    // Raises any event without its record (every event's record is optional).
    void DispatchEvent(EventName eventID, void* dispatcher = nullptr) {
        m_eventDispatcher.DispatchEvent(eventID.Name(), dispatcher, nullptr);
    }
    void Dispose() { m_eventDispatcher.Dispose(); }

    [[nodiscard]] bool HasEvent(EventName eventID) const {
        return m_eventDispatcher.HasEvent(eventID.Name());
    }
    [[nodiscard]] std::size_t HandlerCount(EventName eventID) const {
        return m_eventDispatcher.HandlerCount(eventID.Name());
    }

  protected:
    EventBus() = default;
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;
    ~EventBus() = default;

    TEventDispatcher m_eventDispatcher;
};

// The game's event bus (names: EventDefine). A listener keeps its registrations as members:
//
//   class HouseSpawner : public engine::Component {
//       void Awake() override {
//           onCityChange_ = EventManager::Instance().Connect(
//               EventDefine::CityChange, EventHandler::Bind<&HouseSpawner::OnCityChange>(*this));
//       }
//       void OnCityChange(void* sender, const ChangeCityTimeArgs* args);
//       EventConnection onCityChange_;
//   };
class EventManager final : public EventBus, public TSingleton<EventManager> {
    friend class TSingleton<EventManager>;
    EventManager() = default;
};

// The welfare center's bus (names: PrizeCenter::EventDefine, and server replies raised under
// their request path with the HTTP manager as sender).
class WelfareCenterEventManager final : public EventBus,
                                        public Singleton<WelfareCenterEventManager> {
  public:
    using EventBus::Connect;
    using EventBus::DispatchEvent;
    using EventBus::HandlerCount;
    using EventBus::HasEvent;

    // Server replies, named by their request path. The record is an HttpResponseArg on success
    // and an HttpResponseFail on failure, so a listener takes the base record and tells them
    // apart.
    [[nodiscard]] EventConnection Connect(std::string_view requestPath,
                                          TypedEventHandler<EventArgs> function) {
        return m_eventDispatcher.Connect(requestPath, std::move(function));
    }
    void DispatchEvent(std::string_view requestPath, void* dispatcher = nullptr,
                       const EventArgs* param = nullptr) {
        m_eventDispatcher.DispatchEvent(requestPath, dispatcher, param);
    }
    [[nodiscard]] bool HasEvent(std::string_view requestPath) const {
        return m_eventDispatcher.HasEvent(requestPath);
    }

  private:
    friend class Singleton<WelfareCenterEventManager>;
    WelfareCenterEventManager() = default;
};

}  // namespace wumble
