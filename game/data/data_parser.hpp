#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "game/data/csv.hpp"
#include "game/data/static_data.hpp"

namespace wumble::DataParser {

// Stores a converted cell into a record field. Numbers convert between numeric fields when the
// value fits (a fraction never goes into a whole-number field); text, bool and numbers do not mix.
template <class F>
bool Assign(F& field, const CSV::Item& item) {
    return std::visit(
        [&field](const auto& value) -> bool {
            using V = std::decay_t<decltype(value)>;
            constexpr bool numericValue = std::is_arithmetic_v<V> && !std::is_same_v<V, bool>;
            if constexpr (std::is_same_v<F, std::string> || std::is_same_v<F, bool>) {
                if constexpr (std::is_same_v<F, V>) {
                    field = value;
                    return true;
                }
                return false;
            } else if constexpr (std::is_enum_v<F>) {
                if constexpr (std::is_integral_v<V> && numericValue) {
                    field = static_cast<F>(value);
                    return true;
                }
                return false;
            } else if constexpr (std::is_integral_v<F>) {
                if constexpr (std::is_integral_v<V> && numericValue) {
                    if (!std::in_range<F>(value)) {
                        return false;
                    }
                    field = static_cast<F>(value);
                    return true;
                }
                return false;
            } else if constexpr (std::is_floating_point_v<F>) {
                if constexpr (numericValue) {
                    field = static_cast<F>(value);
                    return true;
                }
                return false;
            } else {
                return false;
            }
        },
        item);
}

// Why rows could not become records; `line` is the 1-based line of the table text.
struct MapError {
    int line = 0;
    std::string reason;
};

// Turns the data rows into records keyed as the table says: by the first cell as an int32 when
// the first header is exactly "id", otherwise by position (0 for the first row with cells). A row
// without cells makes no record. A row whose key is present already is dropped and reported
// through `duplicate` (the first row stays).
template <StaticRecord T>
std::optional<MapError> Map(const CSV::Content& content, StaticTable<T>& table,
                            const std::function<void(std::int32_t key)>& duplicate) {
    constexpr auto fields = T::Fields();
    constexpr std::size_t fieldCount = std::tuple_size_v<decltype(fields)>;
    constexpr std::size_t none = fieldCount;
    const auto& header = *content.header;

    // Column → field index (none: ignored column).
    std::vector<std::size_t> target(header.size(), none);
    for (std::size_t c = 0; c < header.size(); ++c) {
        std::size_t index = 0;
        std::apply(
            [&](const auto&... f) {
                ((f.name == header[c] && target[c] == none ? (target[c] = index, 0) : 0, ++index),
                 ...);
            },
            fields);
    }
    const bool keyedById = !header.empty() && header[0] == "id";

    std::int32_t position = 0;
    for (const auto& row : content.rows) {
        if (row.Count() == 0) {
            continue;
        }
        T record{};
        for (std::size_t c = 0; c < row.Count() && c < target.size(); ++c) {
            if (target[c] == none) {
                continue;
            }
            bool stored = false;
            std::size_t index = 0;
            std::apply(
                [&](const auto&... f) {
                    ((index++ == target[c] ? (stored = Assign(record.*(f.member), row[c])) : false),
                     ...);
                },
                fields);
            if (!stored) {
                return MapError{row.LineNumber(), "column " + header[c] + ": type " +
                                                      content.types[c].typeName +
                                                      " does not fit the field"};
            }
        }
        std::int32_t key = position;
        if (keyedById) {
            std::int32_t id = 0;
            if (!Assign(id, row[0])) {
                return MapError{row.LineNumber(), "the id is not a 32-bit whole number"};
            }
            key = id;
        }
        ++position;
        if (!table.Insert(key, std::move(record))) {
            duplicate(key);
        }
    }
    return std::nullopt;
}

}  // namespace wumble::DataParser
