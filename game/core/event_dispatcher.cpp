/*
 * Stores handlers per event name and calls them over a copy of the list, so handlers may change
 * registrations or raise further events while running. Connect ties a registration to a token: the
 * connection holds the only strong reference and the stored handler a weak one. Ending the
 * connection removes the entry, and releasing the token makes copies in running dispatches expire.
 * The connection refers weakly to the handler map, so it can outlive the bus.
 */
#include "game/core/event_dispatcher.hpp"

#include <algorithm>
#include <utility>

namespace wumble {

EventConnection::EventConnection(std::weak_ptr<void> events, std::string eventID,
                                 std::shared_ptr<const void> token)
    : events_(std::move(events)),
      eventID_(std::move(eventID)),
      token_(std::move(token)),
      connected_(true) {}

// Clearing the source's flag leaves one owner of the registration, so destroying the moved-from
// object removes nothing.
EventConnection::EventConnection(EventConnection&& other) noexcept
    : events_(std::move(other.events_)),
      eventID_(std::move(other.eventID_)),
      token_(std::move(other.token_)),
      connected_(std::exchange(other.connected_, false)) {}

EventConnection& EventConnection::operator=(EventConnection&& other) noexcept {
    if (this != &other) {
        // The old registration must go while eventID_ and token_ still describe it. Disconnect
        // keeps the token alive, so the reset below is what makes a running dispatch skip the old
        // handler.
        Disconnect();
        token_.reset();
        events_ = std::move(other.events_);
        eventID_ = std::move(other.eventID_);
        token_ = std::move(other.token_);
        connected_ = std::exchange(other.connected_, false);
    }
    return *this;
}

EventConnection::~EventConnection() {
    Disconnect();
}

void EventConnection::Disconnect() {
    if (!connected_) {
        return;
    }
    connected_ = false;
    if (auto events = events_.lock()) {
        TEventDispatcher::RemoveGuarded(*std::static_pointer_cast<TEventDispatcher::Events>(events),
                                        eventID_, token_);
    }
}

// Checks only the flag and whether the map still exists; the map itself is not searched.
bool EventConnection::Connected() const {
    return connected_ && !events_.expired();
}

TEventDispatcher::TEventDispatcher()
    : m_dicEvents(std::make_shared<Events>()), dispatches_(std::make_shared<Dispatches>()) {}

// Duplicates are kept: a handler added twice is called twice per dispatch.
void TEventDispatcher::AddEventListener(std::string_view eventID, EventHandler function) {
    auto it = m_dicEvents->find(eventID);
    if (it == m_dicEvents->end()) {
        it = m_dicEvents->emplace(std::string(eventID), std::vector<EventHandler>{}).first;
    }
    it->second.push_back(std::move(function));
}

void TEventDispatcher::RemoveEventListener(std::string_view eventID, const EventHandler& function) {
    auto it = m_dicEvents->find(eventID);
    if (it == m_dicEvents->end()) {
        return;
    }
    auto& list = it->second;
    auto found = std::find(list.rbegin(), list.rend(), function);
    if (found != list.rend()) {
        // A reverse iterator's base lies one element further on, hence the step before converting.
        // For A, B, A, removing A finds the last one, and the converted iterator points at index
        // 2.
        list.erase(std::next(found).base());
    }
    // An empty list is erased with its key, because HasEvent tests only whether the key exists.
    if (list.empty()) {
        m_dicEvents->erase(it);
    }
}

// Matches by token rather than by object and member, so a connection removes its own entry even
// when the same member is registered twice.
void TEventDispatcher::RemoveGuarded(Events& events, std::string_view eventID,
                                     const std::shared_ptr<const void>& token) {
    auto it = events.find(eventID);
    if (it == events.end()) {
        return;
    }
    auto& list = it->second;
    auto found = std::find_if(list.begin(), list.end(), [&](const EventHandler& handler) {
        return handler.IsGuardedBy(token);
    });
    if (found != list.end()) {
        list.erase(found);
    }
    if (list.empty()) {
        events.erase(it);
    }
}

EventConnection TEventDispatcher::Connect(std::string_view eventID, EventHandler function) {
    auto token = std::make_shared<char>(0);
    // Replaces any guard set by Bind, so from here on the handler expires with the connection and
    // not with the object's own lifetime token.
    function.Guard(token);
    AddEventListener(eventID, std::move(function));
    return EventConnection(m_dicEvents, std::string(eventID), std::move(token));
}

void TEventDispatcher::DispatchEvent(std::string_view eventID, void* sender,
                                     const EventArgs* param) {
    auto it = m_dicEvents->find(eventID);
    if (it == m_dicEvents->end()) {
        return;
    }
    // Handlers may add or remove registrations (also of this name), and raise events, while being
    // called: they run over a copy taken now.
    const std::shared_ptr<Dispatches> dispatches = dispatches_;
    // Buffers are reused by depth. The first dispatch, at depth 0, adds buffer 0; one nested in it
    // sees depth 1 and size 1 and adds buffer 1; a later outer dispatch takes buffer 0 again.
    if (dispatches->depth == dispatches->snapshots.size()) {
        dispatches->snapshots.push_back(std::make_unique<std::vector<EventHandler>>());
    }
    std::vector<EventHandler>& snapshot = *dispatches->snapshots[dispatches->depth];
    snapshot.assign(it->second.begin(), it->second.end());
    struct Level {
        Dispatches& dispatches;
        std::vector<EventHandler>& snapshot;
        // Runs on normal exit and when a handler throws, so the depth always returns to its
        // earlier value. Clearing drops the copied handlers but keeps the buffer's capacity.
        ~Level() {
            snapshot.clear();
            --dispatches.depth;
        }
    } level{*dispatches, snapshot};
    ++dispatches->depth;
    for (const auto& handler : snapshot) {
        // Tested just before each call, since an earlier handler in this loop may have destroyed
        // this one's object.
        if (!handler.Expired()) {
            handler(sender, param);
        }
    }
}

// Drops every registration, but a dispatch under way still finishes its copy. Connections that end
// later find no entry and do nothing.
void TEventDispatcher::Dispose() {
    m_dicEvents->clear();
}

bool TEventDispatcher::HasEvent(std::string_view eventID) const {
    return m_dicEvents->find(eventID) != m_dicEvents->end();
}

// Expired handlers count too, because a dispatch skips them without removing them.
std::size_t TEventDispatcher::HandlerCount(std::string_view eventID) const {
    auto it = m_dicEvents->find(eventID);
    return it == m_dicEvents->end() ? 0 : it->second.size();
}

}  // namespace wumble
