#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/console/command_registry.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/config/config_module.hpp"
#include "game/net/net_context.hpp"
#include "game/services/game_context.hpp"
#include "tests/support/game_world.hpp"

// What the configuration folder's tests run on.
namespace wumble::testing {

// A runtime of the test's own on the virtual clock.
inline engine::RuntimeOptions VirtualOptions() {
    engine::RuntimeOptions options;
    options.virtualClock = true;
    return options;
}

// Points the game's requests at the first port of the loopback address, where nothing listens,
// so that what the configuration asks the server fails at once.
inline void UseUnreachableServer() {
    NetSettings settings;
    settings.server_host_us = "127.0.0.1:1";
    settings.server_host_ap = "127.0.0.1:1";
    NetContext::Instance().Configure(settings);
}

// Puts the default net settings back and delivers what the main queue still holds.
inline void RestoreNetSettings() {
    NetContext::Instance().Configure(NetSettings{});
    engine::MainQueue::Instance().Drain();
}

// The configuration folder installed through its entry point on a runtime of the test's own, over
// the shared test world with the real clock and no city, its requests going nowhere. Its screens
// open through the router and live in runtime_'s scene. A test that installs a service double
// the folder should meet declares it as a member of its own fixture: it is in place before SetUp
// and ends after TearDown.
class ConfigScreenTest : public ::testing::Test {
  protected:
    void SetUp() override {
        UseUnreachableServer();
        context_ = std::make_unique<GameContext>(runtime_, commands_, LaunchSettings{});
        InstallConfig(*context_);
    }
    void TearDown() override {
        context_->Shutdown();
        context_.reset();
        RestoreNetSettings();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            runtime_.StepVirtualFrame();
        }
    }

    test::GameWorld world_{{.manualClock = false, .city = false}};
    engine::Runtime runtime_{VirtualOptions()};
    engine::console::CommandRegistry commands_;
    std::unique_ptr<GameContext> context_;
};

}  // namespace wumble::testing
