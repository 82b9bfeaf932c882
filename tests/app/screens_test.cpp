// Every screen and dialog, built as the game builds it, holds every reference it needs and hears
// every control it shows.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/console.hpp"
#include "app/demo_scene.hpp"
#include "app/game_hooks.hpp"
#include "app/wumble_app.hpp"
#include "engine/log/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/level_progress.hpp"
#include "game/board/merge_house.hpp"
#include "game/board/merge_manager.hpp"
#include "game/core/type_name.hpp"
#include "game/economy/coin_data_manager.hpp"
#include "game/economy/coin_particle.hpp"
#include "game/economy/currency_text.hpp"
#include "game/economy/gain_gold_ui.hpp"
#include "game/economy/mono_shop_manager.hpp"
#include "game/economy/offline_earning.hpp"
#include "game/scene/scene_settings.hpp"
#include "game/tasks/notice_ui.hpp"
#include "game/tasks/quest_ui.hpp"
#include "game/ui/router_manager.hpp"
#include "game/ui/settings_ui.hpp"
#include "tests/support/temp_dir.hpp"

namespace app {
namespace {

// What is wrong with a built screen: a reference field left unset (optional ones aside), a button
// or toggle nobody listens to. One line each, naming the object and the component.
std::vector<std::string> Problems(engine::GameObject& root) {
    std::vector<std::string> problems;
    root.VisitDepthFirst([&problems](engine::GameObject& object) {
        for (const auto& component : object.components()) {
            const std::string where =
                object.Path() + " " + wumble::UnqualifiedTypeName(typeid(*component));
            int index = 0;
            component->ForEachReference([&](const engine::ReferenceField& field) {
                ++index;
                if (!field.optional() && !field.isSet()) {
                    problems.push_back(where + ": reference field " + std::to_string(index) +
                                       " is unset");
                }
            });
            if (const auto* button = dynamic_cast<const engine::Button*>(component.get());
                button != nullptr && button->onClick.listenerCount() == 0) {
                problems.push_back(where + ": no listener");
            }
            if (const auto* toggle = dynamic_cast<const engine::Toggle*>(component.get());
                toggle != nullptr && toggle->onValueChanged.listenerCount() == 0) {
                problems.push_back(where + ": no listener");
            }
        }
    });
    return problems;
}

// One screen or dialog: made (or opened) as the game makes it, answering its root.
struct Screen {
    const char* name;
    std::function<engine::GameObject*(engine::Scene&)> make;
};

engine::GameObject* Root(engine::Scene& scene, std::string_view path) {
    return scene.Find(path);
}

// A screen that the router opens under `id` (with `args`), its root at `path`.
Screen Routed(const char* name, std::string_view id, std::string_view path,
              wumble::ScreenArgs args = {}) {
    return {name, [id, path, args](engine::Scene& s) {
                wumble::RouterManager::Open(id, args);
                return Root(s, path);
            }};
}

// Every screen and dialog of the game. A new one adds its line here.
const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"MainScene", [](engine::Scene& s) { return Root(s, wumble::scene::kRootName); }},
        {"LaunchPage", [](engine::Scene& s) { return Root(s, wumble::scene::kLaunchTemplate); }},
        {"MergeHouse",
         [](engine::Scene& s) {
             return s.Instantiate(wumble::scene::kHouseTemplate, s.Find(wumble::scene::kDragLayer));
         }},
        {"ADUpgradeSlotDialog",
         [](engine::Scene& s) {
             engine::GameObject* dialog = s.Find("ADUpgradeSlotDialog");
             dialog->GetComponent<wumble::ADUpgradeSlotDialog>()->Show();
             return dialog;
         }},
        {"GainGoldUI",
         [](engine::Scene& s) {
             engine::GameObject* dialog = s.Find("GainGoldUI");
             dialog->GetComponent<wumble::GainGoldUI>()->OpenGainGoldUI(1.0f);
             return dialog;
         }},
        Routed("DoubleIncome", wumble::RouterManager::ScreenIds::DoubleIncome,
               "MainScene/DoubleIncome"),
        Routed("DoubleRewardUI", wumble::RouterManager::ScreenIds::DoubleRewardUI,
               "MainScene/DoubleRewardUI", {.amount = 100, .kind = 1}),
        Routed("FasterBox", wumble::RouterManager::ScreenIds::CrazyModeTip, "MainScene/FasterBox"),
        Routed("ABTestDialog", "ABTestDialog", "ABTestDialog"),
        Routed("UserGroupPanel", "UserGroupPanel", "UserGroupPanel"),
        Routed("TaskUI", wumble::RouterManager::ScreenIds::Task, "MainScene/TaskUI"),
        Routed("MonoShopManager", "MonoShopManager", "MonoShopManager"),
        Routed("AchievementUI", wumble::RouterManager::ScreenIds::Achievement, "AchievementUI"),
        {"AchievementItem",
         [](engine::Scene& s) {
             return s.Instantiate("AchievementItem", s.Find("AchievementUI/Content"));
         }},
        {"QuestUI",
         [](engine::Scene& s) {
             wumble::QuestUI::instance->OnOpen();
             return Root(s, "QuestUI");
         }},
        {"QuestTipUI", [](engine::Scene& s) { return Root(s, "QuestTipUI"); }},
        {"OfflineEarning",
         [](engine::Scene& s) {
             wumble::OfflineEarning::instance->window->SetActive(true);
             return Root(s, "OfflineEarning");
         }},
        {"SettingsUI",
         [](engine::Scene& s) {
             wumble::SettingsUI::instance->OnOpenBtnClick();
             return Root(s, "SettingsUI");
         }},
        {"NoticeUI",
         [](engine::Scene&) {
             wumble::NoticeUI::OpenConfirm("Content", "Title", {}, {});
             wumble::NoticeUI* notice = wumble::NoticeUI::instance();
             return notice != nullptr ? &notice->gameObject() : nullptr;
         }},
        {"ToastView", [](engine::Scene& s) { return Root(s, "ToastView"); }},
        {"SimulatedAd", [](engine::Scene& s) { return Root(s, "SimulatedAd"); }},
        {"Demo",
         [](engine::Scene& s) { return &BuildDemoScene(s, engine::Runtime::Current()->tweens()); }},
    };
    return screens;
}

// Runs the game as it ships through a script: two frames so that every part has started, then
// `check` on the started scene.
void RunGame(const std::function<void(engine::Runtime&)>& check) {
    const wumble::test::TempDir folder("wumble-screens");
    const auto script = folder.path() / "script.txt";
    std::ofstream(script) << "frames 2\n"
                             "check\n";
    Options options;
    options.script = script.string();
    options.headless = true;
    options.dataDir = folder.path() / "data";
    ::setenv("XDG_STATE_HOME", (folder.path() / "state").c_str(), 1);

    AppHooks hooks = GameHooks();
    const auto build = hooks.buildScene;
    hooks.buildScene = [&](engine::Runtime& started,
                           const HookContext& context) -> std::optional<std::string> {
        auto failure = build(started, context);
        context.commands.Register("check", [&](const CommandLine&) {
            check(*engine::Runtime::Current());
            return Reply::Ok();
        });
        return failure;
    };
    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunWumble(options, out, err, hooks), 0) << err.str();
    engine::log::ConfigureStderrLog();
    ::unsetenv("XDG_STATE_HOME");
}

// Each screen made and checked after a frame of its own.
TEST(Screens, EveryScreenHoldsItsReferencesAndHearsItsControls) {
    std::vector<std::string> checked;
    std::vector<std::string> problems;
    RunGame([&](engine::Runtime& runtime) {
        for (const Screen& screen : Screens()) {
            engine::GameObject* root = screen.make(runtime.scene());
            runtime.StepVirtualFrame();
            if (root == nullptr) {
                problems.push_back(std::string(screen.name) + ": not made");
                continue;
            }
            checked.emplace_back(screen.name);
            // A dialog inside a screen is checked with both: each problem counts once.
            for (std::string& problem : Problems(*root)) {
                if (std::find(problems.begin(), problems.end(), problem) == problems.end()) {
                    problems.push_back(std::move(problem));
                }
            }
        }
    });
    EXPECT_EQ(checked.size(), Screens().size());
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

// One reference of the main scene left unset as a builder that forgot it would leave it: the
// object holding it (or holding it below), the field emptied, and the problem expected after the
// holder's path (none for an optional field).
struct Emptied {
    std::string holder;             // the path of the object whose component holds the field
    std::function<void()> restore;  // puts the field back
};
struct Unset {
    const char* object;
    std::function<Emptied(engine::GameObject&)> empty;
    const char* problem;
};

// Empties `field` of the first `T` on or below the object.
template <typename T, typename Field>
std::function<Emptied(engine::GameObject&)> Empty(Field T::*field) {
    return [field](engine::GameObject& object) {
        T& component = *object.GetComponentInChildren<T>();
        Field saved = component.*field;
        (component.*field).Reset();
        return Emptied{component.gameObject().Path(),
                       [&component, field, saved] { component.*field = saved; }};
    };
}

// The check sees the references of the board, the box button, the trash, the pieces and the
// labels: each one emptied alone is named, an optional one is not.
TEST(Screens, AnUnsetReferenceOfTheMainSceneIsNamed) {
    const std::vector<Unset> cases = {
        {"MainScene", Empty(&wumble::LevelProgress::levelText),
         " LevelProgress: reference field 1 is unset"},
        {"MainScene", Empty(&wumble::CoinDataManager::gainGoldUI),
         " CoinDataManager: reference field 1 is unset"},
        {"BoxButton", Empty(&wumble::HouseSpawner::button),
         " HouseSpawner: reference field 10 is unset"},
        {"ItemSlot_0", Empty(&wumble::ItemSlot::tipsImage),
         " ItemSlot: reference field 3 is unset"},
        {"Trash", Empty(&wumble::BuildingTrash::earningsText),
         " BuildingTrash: reference field 2 is unset"},
        {"ItemSlot_1", Empty(&wumble::MergeHouse::chestOpenEffect),
         " MergeHouse: reference field 10 is unset"},
        {"CoinBurst", Empty(&wumble::CoinParticle::coinIcon),
         " CoinParticle: reference field 1 is unset"},
        {"CoinLabel", Empty(&wumble::CurrencyText::text), nullptr},
    };
    std::vector<std::string> found(cases.size());
    std::vector<std::string> paths(cases.size());
    RunGame([&](engine::Runtime& runtime) {
        engine::GameObject& root = *runtime.scene().Find(wumble::scene::kRootName);
        ASSERT_TRUE(Problems(root).empty());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            engine::GameObject* object = runtime.scene().Find(cases[i].object);
            ASSERT_NE(object, nullptr) << cases[i].object;
            const Emptied emptied = cases[i].empty(*object);
            paths[i] = emptied.holder;
            found[i] = ::testing::PrintToString(Problems(root));
            emptied.restore();
        }
        EXPECT_TRUE(Problems(root).empty());
    });
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].object);
        const std::vector<std::string> expected =
            cases[i].problem == nullptr ? std::vector<std::string>{}
                                        : std::vector<std::string>{paths[i] + cases[i].problem};
        EXPECT_EQ(found[i], ::testing::PrintToString(expected));
    }
}

// The check itself: a screen with an unset field and a silent button is caught.
class Holder : public engine::Component {
  public:
    engine::WeakRef<engine::Text> label;
    engine::WeakObject panel;
    engine::WeakRef<engine::Image> icon{engine::kOptionalReference};
};

TEST(Screens, TheCheckNamesUnsetReferencesAndSilentControls) {
    engine::Scene scene;
    engine::GameObject& root = scene.CreateObject("Dialog");
    auto& holder = root.AddComponent<Holder>();
    holder.panel.Reset(&root.CreateChild("Panel"));
    root.CreateChild("OkButton").AddComponent<engine::Button>();
    auto& heard = root.CreateChild("CloseButton").AddComponent<engine::Button>();
    const engine::Connection connection = heard.onClick.Connect([] {});
    root.CreateChild("Switch").AddComponent<engine::Toggle>();
    EXPECT_EQ(Problems(root), (std::vector<std::string>{
                                  "Dialog Holder: reference field 1 is unset",
                                  "Dialog/OkButton Button: no listener",
                                  "Dialog/Switch Toggle: no listener",
                              }));
}

}  // namespace
}  // namespace app
