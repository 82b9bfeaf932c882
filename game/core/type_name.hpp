#pragma once

#include <string>
#include <typeinfo>

namespace wumble {

// The unqualified name of a type as its declaration spells it ("CityManager" for
// wumble::CityManager), for messages that name a type.
std::string UnqualifiedTypeName(const std::type_info& type);

template <class T>
[[nodiscard]] std::string TypeName() {
    return UnqualifiedTypeName(typeid(T));
}

}  // namespace wumble
