#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wumble {

// The program's enumerations that a table's type row may name. A feature registers its
// enumeration (type name and member names, matched with letter case) before the tables load.
class EnumRegistry {
  public:
    using Members = std::vector<std::pair<std::string, std::int32_t>>;

    static EnumRegistry& Instance();

    void Register(std::string typeName, Members members);
    [[nodiscard]] bool Has(std::string_view typeName) const;
    // The member's value; none for an unknown type or member.
    [[nodiscard]] std::optional<std::int32_t> Parse(std::string_view typeName,
                                                    std::string_view member) const;

  private:
    std::map<std::string, std::map<std::string, std::int32_t, std::less<>>, std::less<>> enums_;
};

}  // namespace wumble
