#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/scene/scene.hpp"
#include "game/scene/boost_screens.hpp"
#include "game/tasks/task_manager.hpp"
#include "game/tasks/tasks_module.hpp"
#include "game/tasks/tasks_provider.hpp"
#include "platform/android/fake_android_side.hpp"
#include "tests/game/scene/shop_fixture.hpp"
#include "tests/support/fake_android.hpp"

namespace wumble::testing {

using nlohmann::ordered_json;

// The ids of the shipped task table by type.
constexpr std::int32_t kMergeTask = 3;
constexpr std::int32_t kActiveDailyTask = 6;

// The main scene with the run's tasks installed as the game installs them, and the Android side
// as a double that notes the analytics events.
class DailyTaskScene : public ShopScene {
  protected:
    void SetUp() override {
        ShopScene::SetUp();
        androidSide_.emplace();
        android_ = &androidSide_->side();
        StartTasks();
    }
    void TearDown() override {
        screens_.clear();
        tasksInstalled_.End();
        provider_.reset();
        ShopScene::TearDown();
        android_ = nullptr;
        androidSide_.reset();
    }

    // A new run's tasks over the same store (what the next start finds).
    void StartTasks() {
        tasksInstalled_.End();
        provider_.reset();
        provider_ = std::make_unique<TasksProvider>();
        tasksInstalled_.Reset(*provider_);
    }

    // The console's "tasks" member, by task id: {progress, target, claimed}.
    std::map<std::int32_t, ordered_json> Tasks() {
        ordered_json state = ordered_json::object();
        AddTasksState(state);
        std::map<std::int32_t, ordered_json> byId;
        for (const ordered_json& task : state["tasks"]) {
            byId[task["id"].get<std::int32_t>()] = task;
        }
        return byId;
    }
    std::map<std::int32_t, std::int32_t> Progress() {
        std::map<std::int32_t, std::int32_t> progress;
        for (const auto& [id, task] : Tasks()) {
            progress[id] = task["progress"].get<std::int32_t>();
        }
        return progress;
    }

    // The "Velmora_DailyTask_Complete" events' task ids, in order.
    std::vector<std::int32_t> CompletedTaskIds() const {
        std::vector<std::int32_t> ids;
        for (const platform::AndroidEvent& event : android_->events) {
            if (event.name == "Velmora_DailyTask_Complete") {
                for (const auto& [key, value] : event.params) {
                    if (key == "taskid") {
                        ids.push_back(std::get<std::int32_t>(value.value));
                    }
                }
            }
        }
        return ids;
    }

    // Milliseconds from now to one second past the next local midnight.
    static std::int64_t ToNextMidnight() {
        const engine::Clock& clock = engine::Clock::Instance();
        const engine::LocalDateTime now = clock.NowLocal();
        const std::int64_t secondsIntoDay = now.hour * 3600 + now.minute * 60 + now.second;
        return (24 * 3600 - secondsIntoDay + 1) * 1000;
    }
    static std::string Today() {
        const engine::Clock& clock = engine::Clock::Instance();
        return clock.FormatLocalDate(clock.NowUtcMilliseconds());
    }

    TaskManager& daily() { return provider_->daily(); }

    // Builds the scene with the router's boost screens (the double-reward dialog) registered.
    void BuildWithScreens() {
        Build();
        screens_ = scene::RegisterBoostScreens(root());
    }

    platform::FakeAndroidSide* android_ = nullptr;

  private:
    std::optional<test::FakeAndroid> androidSide_;
    std::unique_ptr<TasksProvider> provider_;
    std::vector<ScreenRegistration> screens_;
    ServiceHandle<wumble::Tasks> tasksInstalled_;
};

}  // namespace wumble::testing
