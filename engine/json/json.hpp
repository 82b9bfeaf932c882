#pragma once

#include <array>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

// JSON records: plain structs whose listed public fields are written, in the listed order, as a
// JSON object (nlohmann::ordered_json keeps that order), as a managed serialiser of plain records
// writes them. Enumerations are integers, nested records objects, vectors and arrays JSON arrays,
// maps of text keys objects.
//
// Reading is tolerant, because the texts come from saves and servers that may be old, partial or
// damaged: a missing field keeps the value it had (its default), and a field of the wrong kind
// (text for a number, a number out of the field's range, an object for a list) also keeps it,
// with a debug line naming the field. Nothing read ever throws.
//
//   struct Building { int id = 0; bool isUnpacked = false; ChestType type = ChestType::normal; };
//   WUMBLE_RECORD(Building, id, isUnpacked, type)
//
// WUMBLE_RECORD goes after the struct, in the struct's namespace. WUMBLE_RECORD_INSIDE does the
// same from inside the struct's body (for nested or private-namespace types).
namespace engine::json {

using Json = nlohmann::ordered_json;

namespace detail {

// Called for each field read whose JSON value has the wrong kind; logs the field path at debug
// level and counts it for the current Parse call.
void ReportWrongKind();

// The path of the field being read, for the report ("buildings[3].id").
class FieldScope {
  public:
    explicit FieldScope(std::string_view name);
    explicit FieldScope(std::size_t index);
    ~FieldScope();
    FieldScope(const FieldScope&) = delete;
    FieldScope& operator=(const FieldScope&) = delete;
};

template <class T>
concept Record = requires(const T* p) {
    { WumbleRecordTag(p) } -> std::same_as<std::true_type>;
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

template <class T>
struct IsTextMap : std::false_type {};
template <class T, class C, class A>
struct IsTextMap<std::map<std::string, T, C, A>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <class T>
inline constexpr bool kUnsupported = false;

// A float is written as the double nearest to its shortest round-trip decimal text, so that the
// JSON text shows "0.1" rather than the widened "0.10000000149011612" and reads back exactly.
Json FloatJson(float value);

template <class T>
Json Write(const T& value) {
    if constexpr (Record<T>) {
        Json j;
        to_json(j, value);
        return j;
    } else if constexpr (std::is_enum_v<T>) {
        return Json(static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::same_as<T, float>) {
        return FloatJson(value);
    } else if constexpr (std::same_as<T, bool> || std::integral<T> || std::floating_point<T> ||
                         std::same_as<T, std::string> || std::same_as<T, Json>) {
        return Json(value);
    } else if constexpr (IsOptional<T>::value) {
        return value ? Write(*value) : Json(nullptr);
    } else if constexpr (IsVector<T>::value || IsArray<T>::value) {
        Json array = Json::array();
        for (const auto& element : value) {
            array.push_back(Write(element));
        }
        return array;
    } else if constexpr (IsTextMap<T>::value) {
        Json object = Json::object();
        for (const auto& [key, element] : value) {
            object[key] = Write(element);
        }
        return object;
    } else {
        static_assert(kUnsupported<T>, "this field type has no JSON form");
    }
}

template <std::integral T>
bool ReadInteger(const Json& j, T& out) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) {
                return false;
            }
            out = static_cast<T>(v);
            return true;
        }
        const auto v = j.get<std::int64_t>();
        if constexpr (std::is_signed_v<T>) {
            if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
                return false;
            }
        } else {
            if (v < 0 || static_cast<std::uint64_t>(v) > std::numeric_limits<T>::max()) {
                return false;
            }
        }
        out = static_cast<T>(v);
        return true;
    }
    if (j.is_number_float()) {
        // "3.0" for an integer field: taken when it is a whole number in range.
        const double v = j.get<double>();
        if (!std::isfinite(v) || std::trunc(v) != v ||
            v < static_cast<double>(std::numeric_limits<T>::min()) ||
            v >= static_cast<double>(std::numeric_limits<T>::max()) + 1.0) {
            return false;
        }
        out = static_cast<T>(v);
        return true;
    }
    return false;
}

// Reads `j` into `out`; false (and `out` unchanged at its own level) when `j` has the wrong kind.
template <class T>
bool Read(const Json& j, T& out) {
    if constexpr (Record<T>) {
        if (!j.is_object()) {
            return false;
        }
        from_json(j, out);
        return true;
    } else if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        if (!ReadInteger(j, raw)) {
            return false;
        }
        out = static_cast<T>(raw);
        return true;
    } else if constexpr (std::same_as<T, bool>) {
        if (!j.is_boolean()) {
            return false;
        }
        out = j.get<bool>();
        return true;
    } else if constexpr (std::integral<T>) {
        return ReadInteger(j, out);
    } else if constexpr (std::floating_point<T>) {
        // JSON has no infinities; a number beyond the field's range counts as the wrong kind.
        if (!j.is_number()) {
            return false;
        }
        const double v = j.get<double>();
        if (!std::isfinite(v)) {
            return false;
        }
        if constexpr (std::same_as<T, float>) {
            // Texts up to half a step above the largest float still name it ("3.4028235e+38").
            constexpr double kLargest = static_cast<double>(std::numeric_limits<float>::max());
            constexpr double kHalfStep = 0x1p103;
            if (std::fabs(v) >= kLargest + kHalfStep) {
                return false;
            }
            constexpr float kLargestFloat = std::numeric_limits<float>::max();
            out = v > kLargest    ? kLargestFloat
                  : v < -kLargest ? -kLargestFloat
                                  : static_cast<float>(v);
        } else {
            out = static_cast<T>(v);
        }
        return true;
    } else if constexpr (std::same_as<T, std::string>) {
        if (!j.is_string()) {
            return false;
        }
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::same_as<T, Json>) {
        out = j;
        return true;
    } else if constexpr (IsOptional<T>::value) {
        if (j.is_null()) {
            out.reset();
            return true;
        }
        typename T::value_type inner{};
        if (!Read(j, inner)) {
            return false;
        }
        out = std::move(inner);
        return true;
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) {
            return false;
        }
        T result;
        result.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            typename T::value_type element{};
            FieldScope scope(i);
            if (!Read(j[i], element)) {
                ReportWrongKind();
            }
            result.push_back(std::move(element));
        }
        out = std::move(result);
        return true;
    } else if constexpr (IsArray<T>::value) {
        // A fixed-size array takes the elements that are there; the others keep their values.
        if (!j.is_array()) {
            return false;
        }
        for (std::size_t i = 0; i < out.size() && i < j.size(); ++i) {
            FieldScope scope(i);
            if (!Read(j[i], out[i])) {
                ReportWrongKind();
            }
        }
        return true;
    } else if constexpr (IsTextMap<T>::value) {
        if (!j.is_object()) {
            return false;
        }
        T result;
        for (const auto& [key, element] : j.items()) {
            typename T::mapped_type value{};
            FieldScope scope(key);
            if (Read(element, value)) {
                result.emplace(key, std::move(value));
            } else {
                ReportWrongKind();
            }
        }
        out = std::move(result);
        return true;
    } else {
        static_assert(kUnsupported<T>, "this field type has no JSON form");
    }
}

template <class T>
void WriteField(Json& object, const char* name, const T& value) {
    object[name] = Write(value);
}

template <class T>
void ReadField(const Json& object, const char* name, T& value) {
    const auto it = object.find(name);
    if (it == object.end()) {
        return;
    }
    FieldScope scope(name);
    if (!Read(*it, value)) {
        ReportWrongKind();
    }
}

}  // namespace detail

// The JSON tree of a value (a record or any field type above), and a value read tolerantly from a
// tree (a tree of the wrong kind gives a default value).
template <class T>
[[nodiscard]] Json ToJson(const T& record) {
    return detail::Write(record);
}

template <class T>
[[nodiscard]] T FromJson(const Json& j) {
    T record{};
    detail::Read(j, record);
    return record;
}

// Compact JSON text with no spaces ({"a":1,"b":[1,2]}); non-ASCII text is written as UTF-8, and
// invalid UTF-8 bytes are replaced rather than failing the whole dump.
[[nodiscard]] std::string DumpJson(const Json& j);

template <class T>
[[nodiscard]] std::string Dump(const T& record) {
    return DumpJson(ToJson(record));
}

// What a Parse met.
struct ParseReport {
    // Fields that were present with the wrong kind and kept their defaults.
    std::size_t wrongKindFields = 0;
    // The paths of the first of them ("exp", "buildings[3].id"), at most kMaxNamedPaths.
    std::vector<std::string> wrongKindPaths;
    static constexpr std::size_t kMaxNamedPaths = 16;
};

// Parses JSON text; nullopt when it is not valid JSON.
[[nodiscard]] std::optional<Json> ParseJson(std::string_view text);

namespace detail {
// Collects wrong-kind reports on this thread while it lives.
class ReportScope {
  public:
    explicit ReportScope(ParseReport* report);
    ~ReportScope();
    ReportScope(const ReportScope&) = delete;
    ReportScope& operator=(const ReportScope&) = delete;

  private:
    ParseReport* previous_;
};
}  // namespace detail

// A record (or a map of text keys) from JSON text: nullopt when the text is not valid JSON or not
// a JSON object; otherwise the value with every readable field taken (see above). `report`, when
// given, says how many fields kept their defaults because of their kind.
template <class T>
requires(detail::Record<T> || detail::IsTextMap<T>::value)
    [[nodiscard]] std::optional<T> Parse(std::string_view text, ParseReport* report = nullptr) {
    auto j = ParseJson(text);
    if (!j || !j->is_object()) {
        return std::nullopt;
    }
    ParseReport local;
    detail::ReportScope scope(report ? report : &local);
    return FromJson<T>(*j);
}

}  // namespace engine::json

// Preprocessor loop over the field list (up to 256 fields).
#define WUMBLE_JSON_PARENS ()
#define WUMBLE_JSON_EXPAND(...) \
    WUMBLE_JSON_EXPAND3(WUMBLE_JSON_EXPAND3(WUMBLE_JSON_EXPAND3(WUMBLE_JSON_EXPAND3(__VA_ARGS__))))
#define WUMBLE_JSON_EXPAND3(...) \
    WUMBLE_JSON_EXPAND2(WUMBLE_JSON_EXPAND2(WUMBLE_JSON_EXPAND2(WUMBLE_JSON_EXPAND2(__VA_ARGS__))))
#define WUMBLE_JSON_EXPAND2(...) \
    WUMBLE_JSON_EXPAND1(WUMBLE_JSON_EXPAND1(WUMBLE_JSON_EXPAND1(WUMBLE_JSON_EXPAND1(__VA_ARGS__))))
#define WUMBLE_JSON_EXPAND1(...) __VA_ARGS__
#define WUMBLE_JSON_FOR_EACH(macro, ...) \
    __VA_OPT__(WUMBLE_JSON_EXPAND(WUMBLE_JSON_FOR_EACH_STEP(macro, __VA_ARGS__)))
#define WUMBLE_JSON_FOR_EACH_STEP(macro, first, ...) \
    macro(first) __VA_OPT__(WUMBLE_JSON_FOR_EACH_AGAIN WUMBLE_JSON_PARENS(macro, __VA_ARGS__))
#define WUMBLE_JSON_FOR_EACH_AGAIN() WUMBLE_JSON_FOR_EACH_STEP

#define WUMBLE_JSON_WRITE_FIELD(field) ::engine::json::detail::WriteField(j, #field, record.field);
#define WUMBLE_JSON_READ_FIELD(field) ::engine::json::detail::ReadField(j, #field, record.field);

#define WUMBLE_JSON_FUNCTIONS(prefix, Type, ...)                         \
    prefix std::true_type WumbleRecordTag(const Type*) {                 \
        return {};                                                       \
    }                                                                    \
    prefix void to_json(::engine::json::Json& j, const Type& record) {   \
        j = ::engine::json::Json::object();                              \
        WUMBLE_JSON_FOR_EACH(WUMBLE_JSON_WRITE_FIELD, __VA_ARGS__)       \
    }                                                                    \
    prefix void from_json(const ::engine::json::Json& j, Type& record) { \
        if (!j.is_object()) {                                            \
            return;                                                      \
        }                                                                \
        WUMBLE_JSON_FOR_EACH(WUMBLE_JSON_READ_FIELD, __VA_ARGS__)        \
    }

// After the struct, in its namespace: WUMBLE_RECORD(Type, field1, field2, ...)
#define WUMBLE_RECORD(Type, ...) WUMBLE_JSON_FUNCTIONS(inline, Type, __VA_ARGS__)
// Inside the struct's body: WUMBLE_RECORD_INSIDE(Type, field1, field2, ...)
#define WUMBLE_RECORD_INSIDE(Type, ...) WUMBLE_JSON_FUNCTIONS(friend, Type, __VA_ARGS__)
