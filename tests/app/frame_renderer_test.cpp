#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/console.hpp"
#include "app/game_hooks.hpp"
#include "app/wumble_app.hpp"
#include "engine/log/log.hpp"
#include "engine/render/font_set.hpp"
#include "engine/render/gpu_renderer.hpp"
#include "engine/render/incremental_renderer.hpp"
#include "engine/render/software_renderer.hpp"
#include "engine/render/window.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/ui_renderer.hpp"
#include "tests/support/shell_run.hpp"
#include "tests/support/temp_dir.hpp"
#include "tests/support/xvfb_display.hpp"

namespace app {
namespace {

using nlohmann::json;

constexpr engine::Vec2 kDesign{720, 1280};
// The scale of the default window (450 x 800).
constexpr float kWindowScale = 0.625f;

// A first start's way past the launch page, as a player goes: the play button, then the bar.
constexpr const char* kPastLaunch = "tap playButton\nlaunch wait\n";

// Runs the game on a script, its state and log in a folder of the test's own; `built` sees the
// runtime once the scene is built, `extend` adds the test's commands. Answers the console's
// answer lines.
std::vector<json> RunGame(const wumble::test::TempDir& dir, const std::string& script,
                          const std::function<void(engine::Runtime&)>& built,
                          const std::function<void(engine::Runtime&, CommandRegistry&)>& extend,
                          std::optional<std::string> language = std::nullopt) {
    ::setenv("XDG_STATE_HOME", (dir.path() / "state").c_str(), 1);
    Options options;
    options.headless = true;
    options.script = "-";
    options.dataDir = dir.path() / "data";
    options.seed = 11;
    options.language = std::move(language);
    AppHooks hooks = GameHooks();
    const auto build = hooks.buildScene;
    hooks.buildScene = [build, built, extend](engine::Runtime& runtime,
                                              const HookContext& context) {
        auto failure = build(runtime, context);
        if (!failure) {
            built(runtime);
            extend(runtime, context.commands);
        }
        return failure;
    };
    std::istringstream in(script);
    std::streambuf* saved = std::cin.rdbuf(in.rdbuf());
    std::ostringstream out;
    std::ostringstream err;
    const int code = RunWumble(options, out, err, hooks);
    std::cin.rdbuf(saved);
    engine::log::ConfigureStderrLog();
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(code, 0) << err.str();
    return wumble::test::JsonLines(out.str());
}

// Draws every frame twice, incrementally and whole, and counts the frames that differ.
class CheckingRenderer final : public engine::FrameRenderer {
  public:
    struct Result {
        int frames = 0;
        int differing = 0;
        int firstDiffering = -1;
        std::int64_t redrawn = 0;
    };
    explicit CheckingRenderer(Result& result) : result_(result) {}

    [[nodiscard]] std::string name() const override { return "checking"; }
    void DrawFrame(const engine::DrawList& list, engine::Vec2 designSize,
                   engine::FontSet* fonts) override {
        incremental_.SetFonts(fonts);
        whole_.SetFonts(fonts);
        incremental_.Render(list, designSize, kWindowScale);
        const engine::Bitmap expected = whole_.RenderFrame(list, designSize, kWindowScale);
        const engine::Bitmap& frame = incremental_.frame();
        bool same = frame.width() == expected.width() && frame.height() == expected.height();
        for (int y = 0; same && y < frame.height(); ++y) {
            same = std::equal(frame.row(y), frame.row(y) + frame.width(), expected.row(y));
        }
        if (!same) {
            ++result_.differing;
            if (result_.firstDiffering < 0) {
                result_.firstDiffering = result_.frames;
            }
        }
        result_.redrawn += incremental_.redrawnPixels();
        ++result_.frames;
    }

  private:
    Result& result_;
    engine::IncrementalRenderer incremental_;
    engine::SoftwareRenderer whole_;
};

// The launch page passed as a player does (its bar and spinner are drawn too), then a minute of
// play: boxes bought and opened, equal creatures merged, the extra-slot dialog and
// the settings page opened and closed, a level-up. Every frame the incremental software frame
// equals a whole draw, pixel for pixel.
TEST(FrameRenderers, IncrementalFramesEqualWholeDrawsOverAMinuteOfPlay) {
    const wumble::test::TempDir dir("wumble-incremental");
    ASSERT_TRUE(dir.Ok());
    CheckingRenderer::Result result;
    int merges = 0;
    int scripted = 0;  // dialog and settings taps that reached their buttons
    std::string failures;
    const auto answers = RunGame(
        dir, std::string(kPastLaunch) + "advance 1\nplay 60\nstate\n",
        [&result](engine::Runtime& runtime) {
            runtime.SetFrameRenderer(std::make_unique<CheckingRenderer>(result));
        },
        [&](engine::Runtime&, CommandRegistry& console) {
            console.Register("play", [&](const CommandLine& line) -> Reply {
                const auto seconds = ParseInteger(line.args.empty() ? "" : line.args[0]);
                const auto run = [&console](const std::string& command) {
                    return json::parse(console.Execute(command).value_or("{}"));
                };
                for (long long step = 0; step < *seconds * 2; ++step) {
                    const auto scriptedTap = [&](const std::string& command) {
                        const json answer = run(command);
                        if (answer["ok"].get<bool>()) {
                            ++scripted;
                        } else {
                            failures += command + ": " + answer.dump() + "\n";
                        }
                    };
                    if (step == 20) {
                        scriptedTap("tapslot 10");  // the extra-slot dialog
                    } else if (step == 26) {
                        scriptedTap("tap ADUpgradeSlotDialog/CloseButton");
                    } else if (step == 50) {
                        scriptedTap("tap OpenBtn");
                    } else if (step == 56) {
                        scriptedTap("tap SettingsUI/Close");
                    } else if (step < 20 || step > 60) {
                        const json state = run("state");
                        std::vector<std::pair<int, int>> pieces;  // slot, id
                        int box = -1;
                        for (const auto& slot : state["slots"]) {
                            if (!slot["piece"].is_null()) {
                                if (!slot["piece"]["unpacked"].get<bool>()) {
                                    box = slot["index"].get<int>();
                                }
                                pieces.emplace_back(slot["index"], slot["piece"]["id"]);
                            }
                        }
                        bool moved = false;
                        if (box >= 0) {
                            run("tapslot " + std::to_string(box));
                            moved = true;
                        }
                        for (std::size_t a = 0; !moved && a < pieces.size(); ++a) {
                            for (std::size_t b = a + 1; !moved && b < pieces.size(); ++b) {
                                if (pieces[a].second == pieces[b].second) {
                                    moved = run("drag " + std::to_string(pieces[a].first) + " " +
                                                std::to_string(pieces[b].first))["ok"]
                                                .get<bool>();
                                    merges += moved ? 1 : 0;
                                }
                            }
                        }
                        if (!moved) {
                            run("tap BoxButton");
                        }
                    }
                    run("advance 0.5");
                }
                return Reply::Ok();
            });
        });
    ASSERT_EQ(answers.size(), 5u);
    EXPECT_EQ(answers[0]["ok"], true) << answers[0].dump();
    EXPECT_GE(answers[4]["level"].get<int>(), 2) << "the play reached a level-up";
    EXPECT_GE(merges, 5);
    EXPECT_EQ(scripted, 4) << failures;
    EXPECT_GE(result.frames, 3600);
    EXPECT_EQ(result.differing, 0) << "first differing frame: " << result.firstDiffering;
    // Most frames redraw a small part of the screen.
    const double wholeFrame = 450.0 * 800.0;
    EXPECT_LT(static_cast<double>(result.redrawn) / result.frames, wholeFrame * 0.5);
}

// How far the GPU picture may stray from the software one. The GPU path samples sprites
// bilinearly like the software path but does not anti-alias the edges of rotated quads and
// rounds vertex colours to 8 bits, so edges and soft gradients differ by a few levels; where
// a whole element is missing or misplaced the means and outliers grow far beyond these.
// Mean absolute difference per channel, in 0..255 levels:
constexpr double kMeanTolerance = 2.0;
// Share of pixels with some channel off by more than kOutlierLevels:
constexpr double kOutlierShare = 0.01;
constexpr int kOutlierLevels = 64;

struct Comparison {
    std::string name;
    double mean = 0;
    double outliers = 0;
    double lit = 0;  // share of pixels that are not black: the picture shows something
};

Comparison Compare(std::string name, const engine::Bitmap& gpu, const engine::Bitmap& software) {
    Comparison c{std::move(name)};
    if (gpu.width() != software.width() || gpu.height() != software.height() || gpu.empty()) {
        c.mean = 255;
        c.outliers = 1;
        return c;
    }
    double sum = 0;
    std::int64_t outliers = 0;
    std::int64_t lit = 0;
    for (int y = 0; y < gpu.height(); ++y) {
        for (int x = 0; x < gpu.width(); ++x) {
            const engine::Pixel a = gpu.at(x, y);
            const engine::Pixel b = software.at(x, y);
            const int dr = std::abs(a.r - b.r);
            const int dg = std::abs(a.g - b.g);
            const int db = std::abs(a.b - b.b);
            sum += dr + dg + db;
            outliers += std::max({dr, dg, db}) > kOutlierLevels ? 1 : 0;
            lit += (b.r | b.g | b.b) != 0 ? 1 : 0;
        }
    }
    const double pixels = static_cast<double>(gpu.width()) * gpu.height();
    c.mean = sum / (pixels * 3);
    c.outliers = static_cast<double>(outliers) / pixels;
    c.lit = static_cast<double>(lit) / pixels;
    return c;
}

// The main scene, a dialog, the settings page and Thai texts, drawn by the GPU backend in a real
// window (Xvfb with Mesa's software OpenGL) and read back, against the software rasterizer.
TEST(FrameRenderers, GpuAndSoftwareDrawTheSameScenes) {
    std::string why;
    const auto display = wumble::test::XvfbDisplay::Start(&why);
    if (!display) {
        GTEST_SKIP() << "no virtual display for the GPU backend: " << why;
    }
    std::vector<Comparison> comparisons;
    std::string backend;
    // The game runs headless (its taps are scripted); the test's own window, of the default
    // size, shows what it draws through the GPU backend.
    const auto run = [&](std::optional<std::string> language, const std::string& script) {
        const wumble::test::TempDir dir("wumble-gpu");
        ASSERT_TRUE(dir.Ok());
        auto fonts = engine::FontSet::Create();
        ASSERT_NE(fonts, nullptr);
        std::string error;
        const auto window = engine::Window::Create(engine::WindowOptions{}, &error);
        ASSERT_NE(window, nullptr) << error;
        const auto gpu = engine::GpuRenderer::Create(*window, &error);
        if (gpu == nullptr || !window->accelerated()) {
            backend = "software (" + window->rendererName() + ": " + error + ")";
            return;
        }
        backend = gpu->name();
        const auto answers = RunGame(
            dir, script, [](engine::Runtime&) {},
            [&](engine::Runtime& runtime, CommandRegistry& console) {
                console.Register("compare", [&](const CommandLine& line) -> Reply {
                    engine::DrawList list;
                    engine::BuildDrawList(runtime.scene(), list);
                    gpu->Draw(list, kDesign, fonts.get());
                    const engine::Bitmap picture = gpu->ReadPixels();
                    engine::SoftwareRenderer software(fonts.get());
                    const float scale = static_cast<float>(picture.width()) / kDesign.x;
                    comparisons.push_back(Compare(std::string(line.args.at(0)), picture,
                                                  software.RenderFrame(list, kDesign, scale)));
                    return Reply::Ok();
                });
            },
            std::move(language));
        for (const json& answer : answers) {
            EXPECT_TRUE(answer["ok"].get<bool>()) << answer.dump();
        }
    };
    run(std::nullopt, std::string(kPastLaunch) +
                          "advance 2\ncompare main\ntapslot 10\nadvance 1\ncompare dialog\n"
                          "tap ADUpgradeSlotDialog/CloseButton\n"
                          "advance 1\ntap OpenBtn\nadvance 1\ncompare settings\n");
    run("th", std::string(kPastLaunch) + "advance 2\ntap OpenBtn\nadvance 1\ncompare thai\n");
    if (backend.rfind("gpu", 0) != 0) {
        GTEST_SKIP() << "SDL offers no accelerated renderer on the virtual display: " << backend;
    }
    ASSERT_EQ(comparisons.size(), 4u);
    for (const Comparison& c : comparisons) {
        SCOPED_TRACE(c.name);
        EXPECT_LE(c.mean, kMeanTolerance);
        EXPECT_LE(c.outliers, kOutlierShare);
        EXPECT_GT(c.lit, 0.5);
        std::cout << c.name << ": mean " << c.mean << ", outliers " << c.outliers << "\n";
    }
}

}  // namespace
}  // namespace app
