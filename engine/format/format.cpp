/*
 * Formats numbers through a decimal digit string, so that rounding and layout work on decimal
 * digits and not on binary fractions. A value becomes a Decimal, then either General writes it
 * plainly or a parsed Pattern drives Apply, which rounds, pads, groups and trims. Composite scans
 * a template, parses each braced item and asks the matching argument to format itself. Unusable
 * patterns and items do not raise errors: numbers fall back to their plain form and items are
 * copied as written.
 */
#include "engine/format/format.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>

namespace engine::format {
namespace {

// A decimal value: 0.DIGITS x 10^point, so `point` is the number of digits before the decimal
// point. `digits` has no leading or trailing zeros; it is empty for zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;
};

// Dropping a leading zero moves the point, while dropping a trailing one does not: "0050" with
// point 3 becomes "5" with point 1, still 5. Other functions rely on this form to recognise zero
// by its empty digits.
void Normalise(Decimal& d) {
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') {
        ++lead;
    }
    d.digits.erase(0, lead);
    d.point -= static_cast<int>(lead);
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    if (d.digits.empty()) {
        d.point = 0;
    }
}

// Reads "[-]d[.ddd]e[+-]xx" as printed by printf's %e or to_chars' scientific form.
Decimal FromScientific(std::string_view text) {
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] != 'e' && text[i] != 'E'; ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            d.digits.push_back(text[i]);
        }
    }
    int exponent = 0;
    if (i < text.size()) {
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        for (; i < text.size(); ++i) {
            exponent = exponent * 10 + (text[i] - '0');
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    // Scientific form has one digit before the point and Decimal has none, hence the extra one:
    // 1.25e+01 becomes digits "125" with point 2, or 12.5.
    d.point = exponent + 1;
    Normalise(d);
    return d;
}

// The value correctly rounded to `significant` digits.
Decimal FromDouble(double value, int significant) {
    char buffer[64];
    // %e prints one digit ahead of the point, so the precision is one less than the significant
    // digits wanted.
    std::snprintf(buffer, sizeof buffer, "%.*e", significant - 1, value);
    return FromScientific(buffer);
}

Decimal FromInteger(std::int64_t value) {
    Decimal d;
    d.negative = value < 0;
    // Negating in unsigned arithmetic keeps the lowest int64 value valid, whose magnitude does not
    // fit in int64.
    std::uint64_t magnitude =
        d.negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    d.digits = std::to_string(magnitude);
    d.point = static_cast<int>(d.digits.size());
    Normalise(d);
    return d;
}

// Gives the fewest digits that read back as the same value of type T. The type matters: 0.1f gives
// "1" as a float, but would give 0.10000000149011612 if widened to double first.
template <class T>
Decimal Shortest(T value) {
    char buffer[64];
    auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    return FromScientific(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

// Handles values that have no decimal digits; nullopt means the value is finite and the caller
// goes on.
std::optional<std::string> NonFinite(double value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    return std::nullopt;
}

// The general ("G") text of a decimal: fixed unless the exponent is >= `threshold` or <= -5.
std::string General(const Decimal& d, int threshold) {
    if (d.digits.empty()) {
        return "0";
    }
    std::string out = d.negative ? "-" : "";
    const int exponent = d.point - 1;
    const int count = static_cast<int>(d.digits.size());
    // 0.0001 has exponent -4 and stays fixed, while 0.00001 has exponent -5 and becomes "1E-05".
    if (exponent >= threshold || exponent < -4) {
        out += d.digits[0];
        if (count > 1) {
            out += '.';
            out.append(d.digits, 1);
        }
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10) {
            out += '0';
        }
        out += std::to_string(magnitude);
    } else if (d.point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-d.point), '0');
        out += d.digits;
    } else if (count <= d.point) {
        // The digits carry no trailing zeros, so a whole number gets them back here: "12" with
        // point 4 prints as 1200.
        out += d.digits;
        out.append(static_cast<std::size_t>(d.point - count), '0');
    } else {
        out.append(d.digits, 0, static_cast<std::size_t>(d.point));
        out += '.';
        out.append(d.digits, static_cast<std::size_t>(d.point));
    }
    return out;
}

struct Pattern {
    // Least number of integer digits, reached by adding zeros on the left; 0 lets the integer part
    // be empty.
    int minInteger = 0;
    bool grouping = false;
    int maxFraction = 0;
    // Decimals kept even when zero; those between this and maxFraction appear only when needed.
    int minFraction = 0;
};

// True for empty text, which is how a standard form without a precision gets through.
bool AllDigits(std::string_view text) {
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Standard forms D, F and N with an optional precision of up to two digits.
std::optional<Pattern> ParseStandard(std::string_view text, bool integerValue) {
    if (text.empty() || text.size() > 3 || !AllDigits(text.substr(1))) {
        return std::nullopt;
    }
    // Clearing this bit folds lower-case letters to upper case, so "n0" and "N0" are the same.
    const char kind = static_cast<char>(text[0] & ~0x20);
    const bool hasPrecision = text.size() > 1;
    int precision = 0;
    if (hasPrecision) {
        std::from_chars(text.data() + 1, text.data() + text.size(), precision);
    }
    Pattern p;
    switch (kind) {
        case 'D':
            if (!integerValue) {
                return std::nullopt;
            }
            p.minInteger = hasPrecision ? precision : 1;
            return p;
        case 'F':
        case 'N':
            p.minInteger = 1;
            p.grouping = kind == 'N';
            p.maxFraction = p.minFraction = hasPrecision ? precision : 2;
            return p;
        default:
            return std::nullopt;
    }
}

// Reads patterns of '#', '0', ',' and '.'. For "#,##0.0#" the result is minInteger 1, grouping on,
// maxFraction 2 and minFraction 1. Any other character rejects the whole pattern.
std::optional<Pattern> ParseCustom(std::string_view text) {
    Pattern p;
    const std::size_t dot = text.find('.');
    const std::string_view integerPart = text.substr(0, dot);
    const std::string_view fractionPart =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    int placeholders = 0;
    bool seenZero = false;
    bool pendingComma = false;
    for (char c : integerPart) {
        if (c == '#' || c == '0') {
            // A comma turns grouping on only once another placeholder follows it.
            if (pendingComma) {
                p.grouping = true;
                pendingComma = false;
            }
            // From the first '0' onwards each integer placeholder demands a digit, even a '#'.
            seenZero = seenZero || c == '0';
            if (seenZero) {
                ++p.minInteger;
            }
            ++placeholders;
        } else if (c == ',') {
            if (placeholders == 0) {
                return std::nullopt;
            }
            pendingComma = true;
        } else {
            return std::nullopt;
        }
    }
    if (pendingComma) {
        return std::nullopt;  // a comma before the point scales by 1000: not used by the game
    }
    for (char c : fractionPart) {
        if (c == '#' || c == '0') {
            ++p.maxFraction;
            if (c == '0') {
                // The last '0' sets the minimum, so "0.0#0" requires three decimals.
                p.minFraction = p.maxFraction;
            }
            ++placeholders;
        } else {
            return std::nullopt;
        }
    }
    if (placeholders == 0) {
        return std::nullopt;
    }
    return p;
}

std::optional<Pattern> ParsePattern(std::string_view text, bool integerValue) {
    if (auto standard = ParseStandard(text, integerValue)) {
        return standard;
    }
    return ParseCustom(text);
}

// Rounds half away from zero to `fraction` decimals.
void RoundTo(Decimal& d, int fraction) {
    // Number of leading digits that survive. For 12.345 at two decimals it is 2 + 2 = 4, and the
    // fifth digit, 5, rounds "1234" up to "1235".
    const int keep = d.point + fraction;
    if (static_cast<int>(d.digits.size()) <= keep) {
        return;
    }
    // The value is below a tenth of the last kept place, so it rounds to zero. A `keep` of exactly
    // 0 still needs the digit test: 0.06 at one decimal becomes 0.1.
    if (keep < 0) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        // The carry ran past the first digit. 9.99 at one decimal turns into "00", then "100" with
        // point 2, which is 10.
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    Normalise(d);
}

std::string Apply(Decimal d, const Pattern& p) {
    // Rounding has to come first, because a carry can add an integer digit and so change the
    // padding and grouping.
    RoundTo(d, p.maxFraction);
    const int count = static_cast<int>(d.digits.size());
    std::string integer;
    if (d.point > 0) {
        integer.append(d.digits, 0, static_cast<std::size_t>(std::min(d.point, count)));
        if (d.point > count) {
            integer.append(static_cast<std::size_t>(d.point - count), '0');
        }
    }
    // With minInteger 0 nothing is added, so 0.5 under "#.#" gives ".5" and zero under "###,###"
    // gives empty text.
    if (static_cast<int>(integer.size()) < p.minInteger) {
        integer.insert(0, static_cast<std::size_t>(p.minInteger) - integer.size(), '0');
    }
    if (p.grouping && integer.size() > 3) {
        std::string grouped;
        // The first group takes the one to three digits left over: 1234567 starts with "1", then
        // adds ",234" and ",567".
        const std::size_t first = integer.size() % 3 == 0 ? 3 : integer.size() % 3;
        grouped.append(integer, 0, first);
        for (std::size_t i = first; i < integer.size(); i += 3) {
            grouped += ',';
            grouped.append(integer, i, 3);
        }
        integer = std::move(grouped);
    }
    std::string fraction;
    for (int i = 0; i < p.maxFraction; ++i) {
        // Index of this decimal within the digits. For 0.05 the point is -1, so the first decimal
        // falls at -1 and prints '0', and the second at 0 prints '5'.
        const int position = d.point + i;
        fraction +=
            position >= 0 && position < count ? d.digits[static_cast<std::size_t>(position)] : '0';
    }
    while (static_cast<int>(fraction.size()) > p.minFraction && fraction.back() == '0') {
        fraction.pop_back();
    }
    // The sign is tested after rounding, so -0.4 with no decimals prints "0" and not "-0".
    std::string out = d.negative && !d.digits.empty() ? "-" : "";
    out += integer;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return out;
}

// Significant digits a float or double is cut to before a pattern is applied.
constexpr int kFloatDigits = 7;
constexpr int kDoubleDigits = 15;
// Decimal exponents at which plain output switches to scientific form.
constexpr int kFloatScientificExponent = 7;
constexpr int kDoubleScientificExponent = 15;
constexpr std::int64_t kMaxWidth = 1000;

}  // namespace

std::string PlainFloat(float value) {
    if (auto text = NonFinite(value)) {
        return *text;
    }
    Decimal d = Shortest(value);
    // The shortest form may need more than seven digits. Rounding then starts from the value
    // itself, not from those digits, so it is not rounded twice: 16777216 prints as
    // "1.677722E+07".
    if (static_cast<int>(d.digits.size()) > kFloatDigits) {
        d = FromDouble(static_cast<double>(value), kFloatDigits);
    }
    return General(d, kFloatScientificExponent);
}

std::string PlainDouble(double value) {
    if (auto text = NonFinite(value)) {
        return *text;
    }
    return General(Shortest(value), kDoubleScientificExponent);
}

std::string RoundTripFloat(float value) {
    if (auto text = NonFinite(value)) {
        return *text;
    }
    char buffer[64];
    // Without a format argument, to_chars picks the shorter of fixed and scientific form, and the
    // text reads back as the same float.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

std::string Integer(std::int64_t value) {
    return std::to_string(value);
}

namespace detail {

std::string CustomInteger(std::int64_t value, std::string_view pattern) {
    const auto p = ParsePattern(pattern, true);
    return p ? Apply(FromInteger(value), *p) : Integer(value);
}

std::string CustomFloat(float value, std::string_view pattern) {
    const auto p = ParsePattern(pattern, false);
    // Infinity and NaN cannot be held in a Decimal, so they leave by the plain path, which spells
    // them out.
    if (!p || !std::isfinite(value)) {
        return PlainFloat(value);
    }
    return Apply(FromDouble(static_cast<double>(value), kFloatDigits), *p);
}

std::string CustomDouble(double value, std::string_view pattern) {
    const auto p = ParsePattern(pattern, false);
    if (!p || !std::isfinite(value)) {
        return PlainDouble(value);
    }
    // Rounding to 15 digits first removes binary noise: 1.005 is stored slightly low, yet becomes
    // exactly "1005" here and prints as 1.01 under "0.00".
    return Apply(FromDouble(value, kDoubleDigits), *p);
}

}  // namespace detail

std::string Grouped(std::int64_t value) {
    return Custom(value, "###,###");
}

// The type held by the argument picks the overload. Booleans and strings ignore the pattern.
std::string Arg::Format(std::string_view pattern) const {
    struct Visitor {
        std::string_view pattern;
        std::string operator()(std::int64_t v) const {
            return pattern.empty() ? Integer(v) : Custom(v, pattern);
        }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(float v) const {
            return pattern.empty() ? PlainFloat(v) : Custom(v, pattern);
        }
        std::string operator()(double v) const {
            return pattern.empty() ? PlainDouble(v) : Custom(v, pattern);
        }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{pattern}, value_);
}

namespace {

// Parses the inside of one "{...}" item; nullopt when it is malformed.
struct Item {
    std::size_t index = 0;
    // Negative means left-aligned, positive right-aligned, and 0 no padding.
    std::int64_t width = 0;
    // A view into the caller's template, valid only as long as that text is.
    std::string_view format;
};

// Reads index, optional width and optional format in that order: "0,-8:N0" gives index 0, width -8
// and format "N0". Blanks are not skipped, so they make the item malformed.
std::optional<Item> ParseItem(std::string_view body) {
    Item item;
    std::size_t i = 0;
    auto readNumber = [&](std::int64_t& out) {
        const std::size_t start = i;
        while (i < body.size() && body[i] >= '0' && body[i] <= '9') {
            ++i;
        }
        // At most six digits are accepted, so the conversion cannot overflow.
        if (i == start || i - start > 6) {
            return false;
        }
        std::from_chars(body.data() + start, body.data() + i, out);
        return true;
    };
    std::int64_t index = 0;
    if (!readNumber(index)) {
        return std::nullopt;
    }
    item.index = static_cast<std::size_t>(index);
    if (i < body.size() && body[i] == ',') {
        ++i;
        const bool left = i < body.size() && body[i] == '-';
        if (left) {
            ++i;
        }
        if (!readNumber(item.width) || item.width > kMaxWidth) {
            return std::nullopt;
        }
        if (left) {
            item.width = -item.width;
        }
    }
    if (i < body.size()) {
        if (body[i] != ':') {
            return std::nullopt;
        }
        item.format = body.substr(i + 1);
    }
    return item;
}

}  // namespace

std::string Composite(std::string_view pattern, std::initializer_list<Arg> args) {
    std::string out;
    std::size_t i = 0;
    while (i < pattern.size()) {
        const char c = pattern[i];
        // Doubled braces must be tested before items, so that "{{0}}" yields the text "{0}" and
        // not an argument.
        if ((c == '{' || c == '}') && i + 1 < pattern.size() && pattern[i + 1] == c) {
            out += c;
            i += 2;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        // The first closing brace ends the item, so a format cannot contain one.
        const std::size_t close = pattern.find('}', i + 1);
        if (close == std::string_view::npos) {
            out.append(pattern.substr(i));
            break;
        }
        const std::string_view whole = pattern.substr(i, close - i + 1);
        const auto item = ParseItem(pattern.substr(i + 1, close - i - 1));
        if (!item || item->index >= args.size()) {
            out.append(whole);
        } else {
            std::string text = (args.begin() + item->index)->Format(item->format);
            const auto width =
                static_cast<std::size_t>(item->width < 0 ? -item->width : item->width);
            // Width is a minimum counted in bytes; longer text is never cut.
            if (text.size() < width) {
                const std::string padding(width - text.size(), ' ');
                text = item->width < 0 ? text + padding : padding + text;
            }
            out += text;
        }
        i = close + 1;
    }
    return out;
}

}  // namespace engine::format
