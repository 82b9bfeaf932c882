#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "game/core/event_handler.hpp"

namespace wumble {

class TEventDispatcher;

// A registration that ends with its owner: destroying the connection unregisters the handler and
// marks it destroyed, so a dispatch already under way skips it. Disconnect() only unregisters (a
// dispatch under way still calls it). Move-only; safe to outlive the bus.
class EventConnection {
  public:
    EventConnection() = default;
    EventConnection(const EventConnection&) = delete;
    EventConnection& operator=(const EventConnection&) = delete;
    EventConnection(EventConnection&& other) noexcept;
    EventConnection& operator=(EventConnection&& other) noexcept;
    ~EventConnection();

    void Disconnect();
    // Registered and not yet disconnected.
    [[nodiscard]] bool Connected() const;

  private:
    friend class TEventDispatcher;

    EventConnection(std::weak_ptr<void> events, std::string eventID,
                    std::shared_ptr<const void> token);

    std::weak_ptr<void> events_;
    std::string eventID_;
    std::shared_ptr<const void> token_;
    bool connected_ = false;
};

// Handlers keyed by event name, called in registration order. A name with no handler has no
// entry. Single-threaded: used on the main thread only.
class TEventDispatcher {
  public:
    TEventDispatcher();

    void AddEventListener(std::string_view eventID, EventHandler function);
    // Removes the last registration equal to `function`; silent when there is none.
    void RemoveEventListener(std::string_view eventID, const EventHandler& function);
    // Registers `function` guarded by the returned connection.
    [[nodiscard]] EventConnection Connect(std::string_view eventID, EventHandler function);
    // Calls the handlers registered when the dispatch starts, in registration order, skipping
    // those whose object was destroyed since. A handler's exception propagates and skips the rest.
    // The list taken at the start lives in a buffer kept per nesting depth, so a dispatch
    // allocates only when its depth or its handler count exceeds every earlier one.
    void DispatchEvent(std::string_view eventID, void* sender, const EventArgs* param);
    void Dispose();

    [[nodiscard]] bool HasEvent(std::string_view eventID) const;
    [[nodiscard]] std::size_t HandlerCount(std::string_view eventID) const;

  private:
    friend class EventConnection;

    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    using Events =
        std::unordered_map<std::string, std::vector<EventHandler>, Hash, std::equal_to<>>;

    static void RemoveGuarded(Events& events, std::string_view eventID,
                              const std::shared_ptr<const void>& token);

    // Shared so that connections can tell whether the bus still exists.
    std::shared_ptr<Events> m_dicEvents;
    // The handler lists of the dispatches under way, one per nesting depth; each buffer keeps its
    // address while deeper ones are added. Shared with the dispatches under way, so that a handler
    // may end the bus itself.
    struct Dispatches {
        std::vector<std::unique_ptr<std::vector<EventHandler>>> snapshots;
        std::size_t depth = 0;
    };
    std::shared_ptr<Dispatches> dispatches_;
};

}  // namespace wumble
