#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/services/service.hpp"

namespace engine {
class Runtime;
namespace console {
class CommandRegistry;
}  // namespace console
}  // namespace engine

namespace wumble {

// What the program was started with, as the game's folders read it.
struct LaunchSettings {
    std::filesystem::path dataFolder;
    // Downloaded pictures (the cache folder; a run given its own data folder keeps them in it).
    std::filesystem::path cacheFolder;
    // Whether the program has a window (audio and the drawn frame).
    bool hasWindow = false;
    // The country and language the desktop reports in place of the locale's.
    std::optional<std::string> country;
    std::optional<std::string> language;
    // The game server: region hosts, the certificate authority, plain http to a loopback host.
    std::optional<std::string> serverHostUs;
    std::optional<std::string> serverHostAp;
    std::optional<std::string> caFile;
    bool allowLoopbackHttp = false;
};

// The run of the game as its folders' entry points see it.
//
// Lifecycle. The program makes one context per run, after the runtime, the preference store and
// the log are ready, and calls each folder's entry point once, lowest folder first
// (`void InstallBoard(GameContext&)` in game/board/board_module.hpp, and so on). An entry point
//   - installs the services its folder provides (Provide, or Keep of a handle it made),
//   - registers its console commands and `state` members (commands()),
//   - registers its screens and templates and builds what the scene needs at start,
//   - may refuse the start (Refuse): the program then stops with that text.
// Nothing an entry point installs may depend on a later entry point having run; what it needs of
// another folder it reaches through a service at call time. When the run ends the program calls
// Shutdown (the OnShutdown actions, latest first) while the scene still exists, then destroys the
// context, which ends every installation it keeps, latest first.
class GameContext {
  public:
    GameContext(engine::Runtime& runtime, engine::console::CommandRegistry& commands,
                LaunchSettings launch);
    GameContext(const GameContext&) = delete;
    GameContext& operator=(const GameContext&) = delete;
    ~GameContext();

    [[nodiscard]] engine::Runtime& runtime() { return runtime_; }
    [[nodiscard]] engine::console::CommandRegistry& commands() { return commands_; }
    [[nodiscard]] const LaunchSettings& launch() const { return launch_; }

    // Keeps an installation (or any scoped registration) until the context ends.
    template <class Scoped>
    void Keep(Scoped scoped) {
        kept_.push_back(std::make_unique<Holder<Scoped>>(std::move(scoped)));
    }
    // Installs `provider` as the provider of I for the run; the context owns it.
    template <class I, class P>
    P& Provide(std::unique_ptr<P> provider) {
        P& ref = *provider;
        Keep(std::move(provider));
        Emplace<ServiceHandle<I>>(static_cast<I&>(ref));
        return ref;
    }
    // Installs `provider`, which must outlive the context, as the provider of I for the run.
    template <class I>
    void Provide(I& provider) {
        Emplace<ServiceHandle<I>>(provider);
    }

    // Runs at Shutdown, latest first.
    void OnShutdown(std::function<void()> action);
    void Shutdown();

    // Refuses the start with `why`; the first refusal is kept.
    void Refuse(std::string why);
    [[nodiscard]] const std::optional<std::string>& refusal() const { return refusal_; }

  private:
    struct Kept {
        virtual ~Kept() = default;
    };
    template <class Scoped>
    struct Holder final : Kept {
        template <class... Args>
        explicit Holder(Args&&... args) : scoped(std::forward<Args>(args)...) {}
        Scoped scoped;
    };
    // Keeps a registration made in place (a handle never moves once linked).
    template <class Scoped, class... Args>
    void Emplace(Args&&... args) {
        kept_.push_back(std::make_unique<Holder<Scoped>>(std::forward<Args>(args)...));
    }

    engine::Runtime& runtime_;
    engine::console::CommandRegistry& commands_;
    LaunchSettings launch_;
    std::vector<std::unique_ptr<Kept>> kept_;
    std::vector<std::function<void()>> shutdown_;
    std::optional<std::string> refusal_;
};

}  // namespace wumble
