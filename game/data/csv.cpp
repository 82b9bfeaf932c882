/*
 * Turns table text into typed rows. Parse first lets UnclosedQuoteLine refuse text that ends
 * inside a quote, then SplitLines and SplitCells cut it up, ResolveType reads the type row and
 * Convert makes each data cell an Item. Lines and cells are views into the caller's text, which
 * must stay alive while they are in use; Content holds its own copies. Enumeration columns are
 * looked up in EnumRegistry, so those types must be registered before Parse runs. The first
 * failure ends the parse with an error and no content.
 */
#include "game/data/csv.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "game/data/enum_registry.hpp"

namespace wumble::CSV {

namespace {

std::string_view Trim(std::string_view s) {
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isSpace(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && isSpace(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Folds only A to Z, independent of locale. The size test comes first because std::equal reads as
// many characters from b as a has.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// A decimal number with optional surrounding blanks and sign.
template <class N>
std::optional<N> ParseNumber(std::string_view cell) {
    std::string_view s = Trim(cell);
    // std::from_chars takes no leading plus, so it is removed here. "+-5" keeps its plus and
    // therefore fails instead of reading as -5.
    if (s.size() > 1 && s.front() == '+' && s[1] != '-') {
        s.remove_prefix(1);
    }
    if (s.empty()) {
        return std::nullopt;
    }
    N value{};
    std::from_chars_result result{};
    if constexpr (std::is_floating_point_v<N>) {
        result = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
        // from_chars also accepts "inf" and "nan"; neither counts as a number in a table.
        if (result.ec == std::errc{} && !std::isfinite(value)) {
            return std::nullopt;
        }
    } else {
        result = std::from_chars(s.data(), s.data() + s.size(), value);
    }
    // The whole cell must be used up: "3.5" in an int column stops at the dot and gives none. A
    // value too large for N is reported through ec.
    if (result.ec != std::errc{} || result.ptr != s.data() + s.size()) {
        return std::nullopt;
    }
    return value;
}

// The cell in double quotes, for messages.
std::string Quoted(std::string_view cell) {
    std::string text;
    text.reserve(cell.size() + 2);
    text.push_back('"');
    text.append(cell);
    text.push_back('"');
    return text;
}

}  // namespace

const Item* Collection::Get(std::string_view column) const {
    if (!header_) {
        return nullptr;
    }
    auto it = std::find(header_->begin(), header_->end(), column);
    if (it == header_->end()) {
        return nullptr;
    }
    const auto index = static_cast<std::size_t>(it - header_->begin());
    return index < items_.size() ? &items_[index] : nullptr;
}

// The quote count runs on across lines and is not reset, because a quoted cell may contain line
// feeds. `number` counts the lines returned, so a line feed inside quotes does not advance it.
std::vector<Line> SplitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t quotes = 0;
    std::size_t start = 0;
    int number = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            ++quotes;
        }
        const bool lineFeedEnds = c == '\n' && quotes % 2 == 0;
        if (lineFeedEnds || i + 1 == text.size()) {
            // "a\nb" gives "a" at the line feed and "b" at the last character, where end is one
            // past it. Text ending in a line feed gets no extra empty line after it.
            std::size_t end = c == '\n' ? i : i + 1;
            // A carriage return before the line end is dropped, also on a final line without a
            // line feed, so that a table saved with CRLF reads the same everywhere.
            if (end > start && text[end - 1] == '\r') {
                --end;
            }
            lines.push_back({text.substr(start, end - start), number++});
            start = i + 1;
        }
    }
    return lines;
}

// A comma separates cells only when an even number of quotes precedes it. In "a,b",c the first
// comma comes after one quote and is skipped, the second after two, so the cells are a,b and c.
std::vector<std::string_view> SplitCells(std::string_view line) {
    std::vector<std::string_view> cells;
    std::size_t quotes = 0;
    std::size_t start = 0;
    auto push = [&](std::size_t end) {
        std::string_view cell = line.substr(start, end - start);
        if (!cell.empty() && cell.front() == '"') {
            cell.remove_prefix(1);
        }
        // Emptiness is tested again because a cell that is a single quote is already used up by
        // the first removal.
        if (!cell.empty() && cell.back() == '"') {
            cell.remove_suffix(1);
        }
        cells.push_back(cell);
    };
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        const bool odd = quotes % 2 == 1;
        // Opening quotes and ordinary characters inside quotes cannot end a cell. A closing quote
        // is let through, since it may be the last character of the line and must then push the
        // final cell.
        const bool passedOver = (c == '"' && !odd) || (c != '"' && odd);
        if (!passedOver) {
            if (c == ',') {
                push(i);
                start = i + 1;
            } else if (i + 1 == line.size()) {
                push(i + 1);
            }
        }
        if (c == '"') {
            ++quotes;
        }
    }
    return cells;
}

// Keywords are tried first, so an enumeration registered as "Int" would be hidden by the keyword.
// Names are not trimmed, and enumeration names must match exactly. The spelling is kept because
// Convert uses it for the registry lookup and in messages.
std::optional<Column> ResolveType(std::string_view name) {
    struct Keyword {
        std::string_view name;
        ColumnType type;
    };
    static constexpr Keyword keywords[] = {
        {"int", ColumnType::Int},       {"uint", ColumnType::UInt},     {"long", ColumnType::Long},
        {"float", ColumnType::Float},   {"double", ColumnType::Double}, {"bool", ColumnType::Bool},
        {"string", ColumnType::String},
    };
    for (const auto& k : keywords) {
        if (EqualsIgnoreCase(name, k.name)) {
            return Column{k.type, std::string(name)};
        }
    }
    if (EnumRegistry::Instance().Has(name)) {
        return Column{ColumnType::Enum, std::string(name)};
    }
    return std::nullopt;
}

Converted Convert(std::string_view cell, const Column& column) {
    // The argument does two jobs: its type selects the ParseNumber instance, and its value is the
    // result for an empty cell. A cell holding only blanks is not empty, so it is reported as
    // malformed.
    auto number = [&](auto zero) -> Converted {
        using N = decltype(zero);
        if (cell.empty()) {
            return {Item{zero}, {}};
        }
        if (auto value = ParseNumber<N>(cell)) {
            return {Item{*value}, {}};
        }
        return {std::nullopt, "malformed " + column.typeName + " " + Quoted(cell)};
    };
    switch (column.type) {
        case ColumnType::Int:
            return number(std::int32_t{0});
        case ColumnType::UInt:
            return number(std::uint32_t{0});
        case ColumnType::Long:
            return number(std::int64_t{0});
        case ColumnType::Float:
            return number(0.0f);
        case ColumnType::Double:
            return number(0.0);
        case ColumnType::Bool:
            // A bool cell cannot fail: "true", " 1" and an empty cell all give false.
            return {Item{cell == "1"}, {}};
        case ColumnType::String:
            return {Item{std::string(cell)}, {}};
        case ColumnType::Enum:
            // There is no default here: an empty cell is looked up like any other text.
            if (auto value = EnumRegistry::Instance().Parse(column.typeName, cell)) {
                return {Item{*value}, {}};
            }
            return {std::nullopt, Quoted(cell) + " is no member of " + column.typeName};
    }
    return {std::nullopt, "unknown column type"};
}

std::optional<int> UnclosedQuoteLine(std::string_view text) {
    bool inside = false;
    int line = 1;
    int openedAt = 0;
    int firstCarriedOver = 0;  // where the first quote still open at a line feed opened
    for (const char c : text) {
        if (c == '"') {
            inside = !inside;
            if (inside) {
                openedAt = line;
            }
        } else if (c == '\n') {
            if (inside && firstCarriedOver == 0) {
                firstCarriedOver = openedAt;
            }
            ++line;
        }
    }
    if (!inside) {
        return std::nullopt;
    }
    // Quotes inside cells are plain text, so after the stray one every later quote pairs with
    // the wrong partner: the stray one is where a quote first ran past the end of its line.
    return firstCarriedOver != 0 ? firstCarriedOver : openedAt;
}

ParseResult Parse(std::string_view text) {
    ParseResult result;
    // Line feeds inside quotes belong to a cell, so a quote never closed makes the rest of the
    // text one cell: named for what it is rather than for the rows it swallowed.
    if (const auto opened = UnclosedQuoteLine(text)) {
        result.error = ParseError{*opened, "a double quote opened in this line is never closed"};
        return result;
    }
    const auto lines = SplitLines(text);
    if (lines.size() < 2) {
        // Names the line where the absent row belongs: 1 for an empty text, 2 when there is only a
        // header.
        result.error = ParseError{static_cast<int>(lines.size()) + 1,
                                  lines.empty() ? "missing header row" : "missing type row"};
        return result;
    }
    Content content;
    {
        std::vector<std::string> header;
        for (auto cell : SplitCells(lines[0].text)) {
            header.emplace_back(cell);
        }
        // All rows share this one header, so a copied Collection can still look up names after its
        // Content is gone.
        content.header = std::make_shared<const std::vector<std::string>>(std::move(header));
    }
    for (auto name : SplitCells(lines[1].text)) {
        auto column = ResolveType(name);
        if (!column) {
            result.error = ParseError{lines[1].number, "error type:" + std::string(name)};
            return result;
        }
        content.types.push_back(std::move(*column));
    }
    if (lines.size() > 2) {
        for (auto cell : SplitCells(lines[2].text)) {
            content.explanation.emplace_back(cell);
        }
    }
    // Data starts at the fourth line; a table with fewer lines parses successfully with no rows.
    for (std::size_t i = 3; i < lines.size(); ++i) {
        const auto cells = SplitCells(lines[i].text);
        // Extra cells have no type, and the loop below would index past content.types. Shorter
        // rows are accepted and keep just the cells they have.
        if (cells.size() > content.types.size()) {
            result.error = ParseError{lines[i].number,
                                      std::to_string(cells.size()) + " cells but " +
                                          std::to_string(content.types.size()) + " column types"};
            return result;
        }
        std::vector<Item> items;
        items.reserve(cells.size());
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto converted = Convert(cells[c], content.types[c]);
            if (!converted.item) {
                // The header may be shorter than the type row; the column is then named by its
                // 1-based position.
                const std::string& columnName =
                    c < content.header->size() ? (*content.header)[c] : std::to_string(c + 1);
                result.error =
                    ParseError{lines[i].number, "column " + columnName + ": " + converted.error};
                return result;
            }
            items.push_back(std::move(*converted.item));
        }
        // An empty line still becomes a row with no items, which DataParser::Map skips.
        content.rows.emplace_back(content.header, std::move(items), lines[i].number);
    }
    result.content = std::move(content);
    return result;
}

}  // namespace wumble::CSV
