/*
 * Demangles a type's name and cuts it after the last "::" that stands outside angle brackets, so
 * a::B<c::D> becomes B<c::D>.
 */
#include "game/core/type_name.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

namespace wumble {

std::string UnqualifiedTypeName(const std::type_info& type) {
    int status = 0;
    // The demangler allocates its result with malloc, hence free as the deleter. If it fails, the
    // raw name is used.
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    std::string name = status == 0 && demangled ? std::string(demangled.get()) : type.name();
    // Drop the namespace and enclosing-class qualifiers outside template arguments.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            --depth;
        } else if (depth == 0 && c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            start = i + 2;
            ++i;
        }
    }
    return name.substr(start);
}

}  // namespace wumble
