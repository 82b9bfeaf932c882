#pragma once

#include <cstddef>
#include <string_view>

#include "game/core/event_dispatcher.hpp"
#include "game/core/singleton.hpp"

namespace wumble {

// The operations shared by the two buses.
class EventBus {
  public:
    void AddEventListener(std::string_view eventID, EventHandler function) {
        m_eventDispatcher.AddEventListener(eventID, std::move(function));
    }
    void RemoveEventListener(std::string_view eventID, const EventHandler& function) {
        m_eventDispatcher.RemoveEventListener(eventID, function);
    }
    // The preferred form for listeners: keep the connection as a member, and the registration ends
    // with the listener.
    [[nodiscard]] EventConnection Connect(std::string_view eventID, EventHandler function) {
        return m_eventDispatcher.Connect(eventID, std::move(function));
    }
    void DispatchEvent(std::string_view eventID, void* dispatcher = nullptr,
                       const EventArgs* param = nullptr) {
        m_eventDispatcher.DispatchEvent(eventID, dispatcher, param);
    }
    void Dispose() { m_eventDispatcher.Dispose(); }

    [[nodiscard]] bool HasEvent(std::string_view eventID) const {
        return m_eventDispatcher.HasEvent(eventID);
    }
    [[nodiscard]] std::size_t HandlerCount(std::string_view eventID) const {
        return m_eventDispatcher.HandlerCount(eventID);
    }

  protected:
    EventBus() = default;
    EventBus(const EventBus&) = delete;
    EventBus& operator=(const EventBus&) = delete;
    ~EventBus() = default;

  private:
    TEventDispatcher m_eventDispatcher;
};

// The game's event bus (names: EventDefine). A listener keeps its registrations as members:
//
//   class HouseSpawner : public engine::Component {
//       void Awake() override {
//           onCityChange_ = EventManager::Instance().Connect(
//               EventDefine::CityChange, EventHandler::Bind<&HouseSpawner::OnCityChange>(*this));
//       }
//       void OnCityChange(void* sender, const EventArgs* args);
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
    friend class Singleton<WelfareCenterEventManager>;
    WelfareCenterEventManager() = default;
};

}  // namespace wumble
