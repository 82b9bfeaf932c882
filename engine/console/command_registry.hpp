#pragma once

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/console/command_line.hpp"

namespace engine::console {

// The commands of the script console and the writers of its `state` answer. The program owns
// one registry for the run; the engine's commands and every game folder's entry point register
// into it, and the console answers from it. Game-agnostic: it knows names and handlers only.
class CommandRegistry {
  public:
    using Handler = std::function<Reply(const CommandLine&)>;
    // Adds members to the answer of `state`.
    using StateProvider = std::function<void(nlohmann::ordered_json& state)>;

    // Adds or replaces the handler of a command name.
    void Register(std::string name, Handler handler);
    [[nodiscard]] bool HasCommand(std::string_view name) const;
    // The registered names, sorted.
    [[nodiscard]] std::vector<std::string> CommandNames() const;

    // Providers run in registration order. Each member of `state` has one writer: a provider
    // that writes a member an earlier one wrote is logged as an error and the first value stays.
    // `members` names every member the provider writes, so that a query of other members passes
    // it by; a provider that names none is logged as an error and not added, and a member it
    // writes beyond those it names is logged as an error and left out of every answer, so that
    // the whole state is exactly what the queries of its members answer.
    void AddStateProvider(StateProvider provider, std::vector<std::string> members);
    // The members of every provider, in registration order.
    [[nodiscard]] nlohmann::ordered_json WriteState() const;
    // Only the members named, as the whole state would hold them (a name no provider writes is
    // left out), in registration order: runs only the providers that name one of them, so a
    // query of a few cheap members costs only their writers.
    [[nodiscard]] nlohmann::ordered_json WriteState(
        std::span<const std::string_view> members) const;

    // The answer line to one input line; nothing for a blank or comment line. An unknown command
    // answers an error. Never throws: a handler's exception becomes an ok:false answer.
    [[nodiscard]] std::optional<std::string> Execute(std::string_view line) const;

  private:
    std::map<std::string, Handler, std::less<>> handlers_;
    struct StateWriter {
        StateProvider provider;
        std::vector<std::string> members;
    };
    // Runs the writers `wanted` accepts and keeps the members `keep` accepts, of which there are
    // `capacity` at most.
    template <typename Wanted, typename Keep>
    [[nodiscard]] nlohmann::ordered_json Write(std::size_t capacity, Wanted wanted,
                                               Keep keep) const;

    std::vector<StateWriter> stateProviders_;
    // The members the writers name, together.
    std::size_t namedMembers_ = 0;
};

}  // namespace engine::console
