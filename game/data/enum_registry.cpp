/*
 * Keeps one process-wide map from enumeration name to its members' values, filled by Register and
 * read by the table parser through Has and Parse.
 */
#include "game/data/enum_registry.hpp"

namespace wumble {

EnumRegistry& EnumRegistry::Instance() {
    static EnumRegistry registry;
    return registry;
}

void EnumRegistry::Register(std::string typeName, Members members) {
    // Registering a name again replaces its earlier members. If a member name repeats within one
    // list, the first value stays.
    auto& entry = enums_[std::move(typeName)];
    entry.clear();
    for (auto& [name, value] : members) {
        entry.emplace(std::move(name), value);
    }
}

bool EnumRegistry::Has(std::string_view typeName) const {
    return enums_.find(typeName) != enums_.end();
}

std::optional<std::int32_t> EnumRegistry::Parse(std::string_view typeName,
                                                std::string_view member) const {
    auto type = enums_.find(typeName);
    if (type == enums_.end()) {
        return std::nullopt;
    }
    auto found = type->second.find(member);
    if (found == type->second.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace wumble
