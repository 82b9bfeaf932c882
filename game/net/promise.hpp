#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/main_queue.hpp"
#include "engine/log/log.hpp"

namespace wumble {

// Why a request's promise was rejected.
struct NetError {
    enum class Kind : std::uint8_t {
        Network,     // no complete HTTP answer: connection, TLS, time-out, cancelled
        HttpStatus,  // an answer with a status outside 2xx
        Parse,       // a 2xx answer whose body is not the expected envelope
        Refused,     // nothing was sent: the URL or the cookie could not be used
    };
    Kind kind = Kind::Network;
    long status = 0;        // HTTP status when one arrived
    bool timedOut = false;  // the send's time-out ended it (counted as a network error)
    // Transport or parser text. Never holds the token, the cookie or a response body.
    std::string message;
};

// A promise of one value, settled once (the first Resolve or Reject wins; later ones are
// ignored). Handlers never run inside Resolve, Reject, Then or Catch: every delivery goes through
// engine::MainQueue, so they run on the main thread at the next drain, in registration order.
// Handlers registered after the promise settled are delivered the same way. Copies share one
// state. Main thread only.
template <class T>
class Promise {
  public:
    using ValueHandler = std::function<void(const T&)>;
    using ErrorHandler = std::function<void(const NetError&)>;

    Promise() : state_(std::make_shared<State>()) {}

    const Promise& Then(ValueHandler handler) const {
        state_->handlers.push_back(Handler{std::move(handler), {}});
        ScheduleFlush();
        return *this;
    }
    const Promise& Catch(ErrorHandler handler) const {
        state_->handlers.push_back(Handler{{}, std::move(handler)});
        ScheduleFlush();
        return *this;
    }
    // Handlers run only while `guard` lives (a component's Lifetime(), say): a promise that
    // settles after its listener was destroyed calls nothing.
    const Promise& Guard(std::weak_ptr<const void> guard) const {
        state_->guard = std::move(guard);
        state_->guarded = true;
        return *this;
    }

    void Resolve(T value) const {
        if (state_->status != Status::Pending) {
            return;
        }
        state_->value.emplace(std::move(value));
        state_->status = Status::Resolved;
        ScheduleFlush();
    }
    void Reject(NetError error) const {
        if (state_->status != Status::Pending) {
            return;
        }
        state_->error = std::move(error);
        state_->status = Status::Rejected;
        ScheduleFlush();
    }

    [[nodiscard]] bool IsPending() const { return state_->status == Status::Pending; }
    [[nodiscard]] bool IsResolved() const { return state_->status == Status::Resolved; }
    [[nodiscard]] bool IsRejected() const { return state_->status == Status::Rejected; }

  private:
    enum class Status : std::uint8_t { Pending, Resolved, Rejected };
    struct Handler {
        ValueHandler onValue;
        ErrorHandler onError;
    };
    struct State {
        Status status = Status::Pending;
        std::optional<T> value;
        NetError error;
        std::vector<Handler> handlers;
        std::weak_ptr<const void> guard;
        bool guarded = false;
        bool flushPosted = false;
    };

    void ScheduleFlush() const {
        if (state_->status == Status::Pending || state_->flushPosted || state_->handlers.empty()) {
            return;
        }
        state_->flushPosted = true;
        engine::MainQueue::Instance().Post([state = state_] { Flush(*state); });
    }

    static void Flush(State& state) {
        state.flushPosted = false;
        std::vector<Handler> handlers;
        handlers.swap(state.handlers);
        if (state.guarded && state.guard.expired()) {
            return;
        }
        for (Handler& handler : handlers) {
            // A failing handler must not keep the others (or the rest of the frame) from running.
            try {
                if (state.status == Status::Resolved && handler.onValue) {
                    handler.onValue(*state.value);
                } else if (state.status == Status::Rejected && handler.onError) {
                    handler.onError(state.error);
                }
            } catch (const std::exception& e) {
                engine::log::Error(std::string("promise handler threw: ") + e.what());
            } catch (...) {
                engine::log::Error("promise handler threw");
            }
        }
    }

    std::shared_ptr<State> state_;
};

}  // namespace wumble
