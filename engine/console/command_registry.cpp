/*
 * Maps command names to handlers and gathers the console's state from registered writers. Execute
 * parses a line, finds its handler and returns the serialised reply. Both WriteState forms go
 * through Write, which runs the chosen writers in registration order on one scratch object and
 * moves the accepted members into the result. What a writer declared in AddStateProvider decides
 * whether it runs and which of its members are kept.
 */
#include "engine/console/command_registry.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/log/log.hpp"

namespace engine::console {

using nlohmann::ordered_json;

void CommandRegistry::Register(std::string name, Handler handler) {
    handlers_[std::move(name)] = std::move(handler);
}

bool CommandRegistry::HasCommand(std::string_view name) const {
    // The map's transparent comparison finds a string_view without building a string.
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

void CommandRegistry::AddStateProvider(StateProvider provider, std::vector<std::string> members) {
    if (members.empty()) {
        log::Error("console: a state writer names no member; it is left out");
        return;
    }
    // Counted before the list is moved away on the next line. The total is the capacity Write
    // reserves for the whole state, so it must cover every name added.
    namedMembers_ += members.size();
    stateProviders_.push_back({std::move(provider), std::move(members)});
}

template <typename Wanted, typename Keep>
ordered_json CommandRegistry::Write(std::size_t capacity, Wanted wanted, Keep keep) const {
    // An object's members are pairs with a constant key, which a growing vector copies rather
    // than moves, values and all: both objects are made large enough first.
    ordered_json state = ordered_json::object();
    // Works on the underlying object directly, for reserve here and for the emplace below, which
    // reports whether the key was new.
    auto& kept = state.get_ref<ordered_json::object_t&>();
    kept.reserve(capacity);
    // One scratch object for every writer: a writer's members are checked before they are kept.
    ordered_json members = ordered_json::object();
    for (const StateWriter& writer : stateProviders_) {
        if (!wanted(writer)) {
            continue;
        }
        // Reserved for each writer, because lists differ in length and the scratch object may have
        // just been replaced.
        members.get_ref<ordered_json::object_t&>().reserve(writer.members.size());
        writer.provider(members);
        // The provider holds a reference to the whole value and can assign another type to it. Its
        // output is then dropped, and a fresh object keeps the next writer working.
        if (!members.is_object()) {
            log::Error("console: a state writer made the state other than an object");
            members = ordered_json::object();
            continue;
        }
        auto& written = members.get_ref<ordered_json::object_t&>();
        for (auto& [key, value] : written) {
            // Checked before the filter, so an undeclared member is logged even when the query did
            // not ask for it.
            if (std::find(writer.members.begin(), writer.members.end(), key) ==
                writer.members.end()) {
                log::Error("console: the state member " + key + " is not named by its writer");
                continue;
            }
            // A writer produces all its members even if one was asked for: when it names a and b
            // and the query is a, b is dropped here without a log entry.
            if (!keep(key)) {
                continue;
            }
            // emplace leaves an existing key alone, which is how the first writer's value wins.
            if (!kept.emplace(key, std::move(value)).second) {
                log::Error("console: the state member " + key + " is written twice");
            }
        }
        // The next writer must start from an empty object, or these members would be taken for its
        // own.
        written.clear();
    }
    return state;
}

ordered_json CommandRegistry::WriteState() const {
    return Write(
        namedMembers_, [](const StateWriter&) { return true; },
        [](const std::string&) { return true; });
}

ordered_json CommandRegistry::WriteState(std::span<const std::string_view> members) const {
    const auto named = [members](std::string_view name) {
        return std::find(members.begin(), members.end(), name) != members.end();
    };
    // The same name test picks the writers and then filters their members. Repeated names in the
    // query do no more than reserve extra room, as each key is kept once.
    return Write(
        members.size(),
        [&named](const StateWriter& writer) {
            return std::any_of(writer.members.begin(), writer.members.end(), named);
        },
        [&named](const std::string& key) { return named(key); });
}

std::optional<std::string> CommandRegistry::Execute(std::string_view line) const {
    const CommandLine command = CommandLine::Parse(line);
    // The test is on the first word, so a comment may be indented, and "#" needs no space after
    // it.
    if (command.name.empty() || command.name.front() == '#') {
        return std::nullopt;
    }
    const auto it = handlers_.find(command.name);
    if (it == handlers_.end()) {
        return Reply::Error("unknown command: " + std::string(command.name)).Serialize();
    }
    // Serialising the reply is inside the try as well, so a std::exception from either step is
    // logged and answered as an error, and the console can go on to the next line.
    try {
        return it->second(command).Serialize();
    } catch (const std::exception& e) {
        log::Error(std::string("console: ") + std::string(command.name) + " failed: " + e.what());
        return Reply::Error(std::string(command.name) + " failed: " + e.what()).Serialize();
    }
}

}  // namespace engine::console
