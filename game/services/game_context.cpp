/*
 * Keeps a run's installations and shutdown actions as two stacks, each emptied from the back.
 * Destroying the context does not run the shutdown actions; only Shutdown does.
 */
#include "game/services/game_context.hpp"

namespace wumble {

GameContext::GameContext(engine::Runtime& runtime, engine::console::CommandRegistry& commands,
                         LaunchSettings launch)
    : runtime_(runtime), commands_(commands), launch_(std::move(launch)) {}

GameContext::~GameContext() {
    // Latest first: a provider installed over another ends before the one it covers.
    while (!kept_.empty()) {
        kept_.pop_back();
    }
}

void GameContext::OnShutdown(std::function<void()> action) {
    shutdown_.push_back(std::move(action));
}

void GameContext::Shutdown() {
    while (!shutdown_.empty()) {
        auto action = std::move(shutdown_.back());
        // Taken off before it runs, so an action may add another, which this loop then runs next.
        shutdown_.pop_back();
        if (action) {
            action();
        }
    }
}

void GameContext::Refuse(std::string why) {
    if (!refusal_) {
        refusal_ = std::move(why);
    }
}

}  // namespace wumble
