#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

// Number texts as the game shows and stores them. The game's texts were defined by a managed
// runtime's formatting rules; this module reproduces the ones the game uses, in one place:
//  - plain texts of floats and doubles ("0.1", "12.5", "1E+07"),
//  - custom numeric patterns ("0.00", "#0.00", "###,###", "00", "#,##0.0"),
//  - composite patterns ("{0}:{1:00}", "{0:00}:{1:00}:{2:00}").
namespace engine::format {

// Shortest text that reads back to the same single-precision value, using at most 7 significant
// digits (values that need more are rounded to 7). Integers print without a fraction ("3"). The
// scientific form is used when the decimal exponent is 7 or more, or -5 and below: "1E+07",
// "1.5E-05", "1.234568E+07". NaN is "NaN", infinities "Infinity" and "-Infinity"; negative zero
// prints as "0".
[[nodiscard]] std::string PlainFloat(float value);

// Shortest text that reads back to the same double (up to 17 significant digits). Scientific form
// when the decimal exponent is 15 or more, or -5 and below: "1E+15", "0.30000000000000004".
[[nodiscard]] std::string PlainDouble(double value);

// Shortest decimal text that reads back to the same float, with as many digits as that needs (up
// to 9), in C/JSON number syntax ("0.1", "16777216", "3.4028235e+38"). Used where a float must
// survive a save exactly (JSON records). NaN and infinities give "NaN", "Infinity", "-Infinity".
[[nodiscard]] std::string RoundTripFloat(float value);

// Decimal text of an integer ("-42").
[[nodiscard]] std::string Integer(std::int64_t value);

namespace detail {
std::string CustomInteger(std::int64_t value, std::string_view pattern);
std::string CustomFloat(float value, std::string_view pattern);
std::string CustomDouble(double value, std::string_view pattern);
}  // namespace detail

// A custom numeric pattern applied as the managed runtime applies it:
//  - '0' is a digit that is always shown, '#' a digit shown only when significant;
//  - the integer part shows at least as many digits as there are placeholders from the first '0'
//    before the point ("#0" shows "0" for zero, "###" shows nothing for zero);
//  - a ',' between integer placeholders groups thousands with commas;
//  - after '.', the value is rounded to the number of placeholders, half away from zero, and
//    trailing zeros are dropped down to the last '0';
//  - the sign '-' is shown only when a non-zero digit is shown ("0.00" of -0.001 is "0.00").
// Rounding works on the decimal value the runtime sees: a double is first taken to 15 significant
// digits, a float to 7 (so 2.005 gives "2.01" and 1.005f gives "1.01", although their binary
// values lie just below the halfway point); integers are exact.
// Standard forms "Dn" (integer padded to n digits), "Fn" ("0.000" with n decimals, default 2) and
// "Nn" ("#,##0.00" with n decimals, default 2) are accepted too. Any other pattern text (literal
// characters, scaling commas, percent) is not supported: the plain text of the value is returned.
template <class T>
requires(std::integral<T> || std::floating_point<T>) [[nodiscard]] std::string
    Custom(T value, std::string_view pattern) {
    if constexpr (std::same_as<T, float>) {
        return detail::CustomFloat(value, pattern);
    } else if constexpr (std::floating_point<T>) {
        return detail::CustomDouble(static_cast<double>(value), pattern);
    } else {
        return detail::CustomInteger(static_cast<std::int64_t>(value), pattern);
    }
}

// "#0.00" / "0.00": two decimals, half away from zero on the runtime's decimal value (see Custom).
template <class T>
requires(std::integral<T> || std::floating_point<T>) [[nodiscard]] std::string Fixed2(T value) {
    return Custom(value, "0.00");
}

// "###,###": thousands grouped with commas. Zero gives the empty text, as that pattern has no
// digit that is always shown.
[[nodiscard]] std::string Grouped(std::int64_t value);

// One argument of a composite pattern.
class Arg {
  public:
    template <class T>
    requires(std::integral<T> && !std::same_as<T, bool>) Arg(T value)
        : value_(static_cast<std::int64_t>(value)) {}  // NOLINT(google-explicit-constructor)
    Arg(bool value) : value_(value) {}                 // NOLINT
    Arg(float value) : value_(value) {}                // NOLINT
    Arg(double value) : value_(value) {}               // NOLINT
    Arg(std::string_view value) : value_(std::string(value)) {}  // NOLINT
    Arg(const char* value) : value_(std::string(value)) {}       // NOLINT
    Arg(const std::string& value) : value_(value) {}             // NOLINT

    // The text of this argument under a format ("" for none).
    [[nodiscard]] std::string Format(std::string_view pattern) const;

  private:
    std::variant<std::int64_t, bool, float, double, std::string> value_;
};

// A composite pattern: "{index[,width][:format]}" items replaced by the argument's text, "{{" and
// "}}" for literal braces. A positive width pads on the left with spaces, a negative one on the
// right. Numbers take the format as in Custom; texts ignore it. A malformed item or an index
// without an argument is copied to the output as written (the runtime would throw; a text shown
// to the player must not end the game).
[[nodiscard]] std::string Composite(std::string_view pattern, std::initializer_list<Arg> args);

}  // namespace engine::format
