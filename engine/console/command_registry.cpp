#include "engine/console/command_registry.hpp"

#include <exception>
#include <utility>

#include "engine/log/log.hpp"

namespace engine::console {

using nlohmann::ordered_json;

void CommandRegistry::Register(std::string name, Handler handler) {
    handlers_[std::move(name)] = std::move(handler);
}

bool CommandRegistry::HasCommand(std::string_view name) const {
    return handlers_.find(name) != handlers_.end();
}

std::vector<std::string> CommandRegistry::CommandNames() const {
    std::vector<std::string> names;
    names.reserve(handlers_.size());
    for (const auto& entry : handlers_) {
        names.push_back(entry.first);
    }
    return names;
}

void CommandRegistry::AddStateProvider(StateProvider provider) {
    stateProviders_.push_back(std::move(provider));
}

ordered_json CommandRegistry::WriteState() const {
    ordered_json state = ordered_json::object();
    for (const auto& provider : stateProviders_) {
        ordered_json members = ordered_json::object();
        provider(members);
        for (auto& [key, value] : members.items()) {
            if (state.contains(key)) {
                log::Error("console: the state member " + key + " is written twice");
                continue;
            }
            state[key] = std::move(value);
        }
    }
    return state;
}

std::optional<std::string> CommandRegistry::Execute(std::string_view line) const {
    const CommandLine command = CommandLine::Parse(line);
    if (command.name.empty() || command.name.front() == '#') {
        return std::nullopt;
    }
    const auto it = handlers_.find(command.name);
    if (it == handlers_.end()) {
        return Reply::Error("unknown command: " + std::string(command.name)).Serialize();
    }
    try {
        return it->second(command).Serialize();
    } catch (const std::exception& e) {
        log::Error(std::string("console: ") + std::string(command.name) + " failed: " + e.what());
        return Reply::Error(std::string(command.name) + " failed: " + e.what()).Serialize();
    }
}

}  // namespace engine::console
