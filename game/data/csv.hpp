#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace wumble::CSV {

// Table text format:
//  - Lines end at a line feed outside double quotes; a carriage return right before it is dropped.
//    A final line without a line feed still counts.
//  - Line 1: column names. Line 2: one type name per column. Line 3: explanation (not read).
//    Lines 4 and after: data rows.
//  - Cells are separated by commas outside double quotes. One leading and one trailing double
//    quote of a cell are dropped; quotes inside a cell stay as written (no doubling rule). A comma
//    as the last character of a line opens no empty cell; an empty line has no cells. A quote
//    that is never closed runs to the end of the text, so Parse refuses the table (SplitLines and
//    SplitCells, used alone, keep the cells up to it).
//  - Type names: int, uint, long, float, double, bool, string (letter case ignored), or the name
//    of an enumeration registered with EnumRegistry (cells are its member names).
//  - Numbers: an empty cell is 0; bool: true exactly when the cell is "1".

enum class ColumnType { Int, UInt, Long, Float, Double, Bool, String, Enum };

struct Column {
    ColumnType type = ColumnType::String;
    std::string typeName;  // as written in the type row
};

// One converted cell. Enumeration cells hold the member's value as an int32.
using Item =
    std::variant<std::int32_t, std::uint32_t, std::int64_t, float, double, bool, std::string>;

// One data row. Lookups by column name use the header row of its table.
class Collection {
  public:
    Collection(std::shared_ptr<const std::vector<std::string>> header, std::vector<Item> items,
               int lineNumber)
        : header_(std::move(header)), items_(std::move(items)), lineNumber_(lineNumber) {}

    [[nodiscard]] std::size_t Count() const { return items_.size(); }
    [[nodiscard]] const Item& operator[](std::size_t index) const { return items_[index]; }
    // The cell under the first header equal to `column`; nullptr when no header matches or the
    // row is shorter than that column.
    [[nodiscard]] const Item* Get(std::string_view column) const;
    // 1-based line of the table text the row came from.
    [[nodiscard]] int LineNumber() const { return lineNumber_; }

  private:
    std::shared_ptr<const std::vector<std::string>> header_;
    std::vector<Item> items_;
    int lineNumber_;
};

// A parsed table.
struct Content {
    std::shared_ptr<const std::vector<std::string>> header;
    std::vector<Column> types;
    std::vector<std::string> explanation;
    std::vector<Collection> rows;
};

// Why a table text could not be read; `line` is 1-based (0: the table as a whole).
struct ParseError {
    int line = 0;
    std::string reason;
};

// A line of the text: its range excludes the line feed and a carriage return right before it.
struct Line {
    std::string_view text;
    int number;  // 1-based
};

[[nodiscard]] std::vector<Line> SplitLines(std::string_view text);
// Cells of one line with their outer quotes dropped, before conversion.
[[nodiscard]] std::vector<std::string_view> SplitCells(std::string_view line);
// Resolves a type-row name.
[[nodiscard]] std::optional<Column> ResolveType(std::string_view name);
// One converted cell, or why it does not fit its column.
struct Converted {
    std::optional<Item> item;
    std::string error;
};
[[nodiscard]] Converted Convert(std::string_view cell, const Column& column);

struct ParseResult {
    std::optional<Content> content;
    std::optional<ParseError> error;
};

// When a double quote is still open at the end of `text`: the 1-based line (counting every line
// feed) where the first quote that ran past the end of its line opened, or else the last
// opening quote's line. None when every quote is closed.
[[nodiscard]] std::optional<int> UnclosedQuoteLine(std::string_view text);

// Parses a whole table text. A double quote never closed, a missing header or type row, an
// unknown type name, a cell that does not convert, or a row with more cells than the type row
// fails the whole table.
[[nodiscard]] ParseResult Parse(std::string_view text);

}  // namespace wumble::CSV
