/*
 * Covers the CSV reader stage by stage, then as a whole. Text is split into lines, a line into
 * cells, and a cell is converted according to the type that ResolveType finds for its column;
 * Parse is then tested on complete tables, including the line and reason it reports on failure.
 * Quotes matter at both splitting stages, since a quoted cell may hold commas as well as line
 * feeds. The stages report trouble through empty optionals and error texts, so the tests check
 * both the value and the message.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/data/csv.hpp"
#include "game/data/enum_registry.hpp"

namespace wumble::CSV {
namespace {

// Copies the line texts into plain strings so that a whole result can be compared with one
// expected vector, leaving the line numbers aside.
std::vector<std::string> Texts(const std::vector<Line>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines) {
        out.emplace_back(l.text);
    }
    return out;
}

std::vector<std::string> Texts(const std::vector<std::string_view>& cells) {
    // The range constructor builds each string explicitly from its view; there is no implicit
    // conversion from string_view to string.
    return {cells.begin(), cells.end()};
}

// A line feed ends a line only outside quotes, and a carriage return is dropped only at the end of
// a line. Text after the last line feed counts as a line only if there is some.
TEST(CsvLines, SplitsAtLineFeedsOutsideQuotes) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"final line feed opens no line", "a\nb\n", {"a", "b"}},
        {"final line without line feed counts", "a\nb", {"a", "b"}},
        {"carriage return before line feed dropped", "a\r\nb\r\n", {"a", "b"}},
        {"carriage return of a last unterminated line dropped", "a\r\nb\r", {"a", "b"}},
        {"line feed inside quotes stays in the line", "x,\"p\nq\"\ny", {"x,\"p\nq\"", "y"}},
        {"empty lines are lines", "a\n\nb\n", {"a", "", "b"}},
        {"lone carriage return inside a line stays", "a\rb\n", {"a\rb"}},
        {"empty text has no lines", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Texts(SplitLines(c.text)), c.lines);
    }
    const auto lines = SplitLines("h\nt\n\"a\nb\"\nz");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[3].number, 4);
}

TEST(CsvLines, AQuoteNeverClosedIsFoundWhereItOpened) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<int> line;
    };
    const Case cases[] = {
        {"every quote closed", "a,\"b\"\n\"c\",d\n", std::nullopt},
        {"a cell over two lines, closed", "h\n\"p\nq\"\nz\n", std::nullopt},
        {"open at the last line", "a\nb\n\"c\n", 3},
        {"open mid-file, later quoted cells paired wrongly", "a\n\"b,\"c\"\n\"d\"\n\"e\"\n", 2},
        {"a quote inside a cell of a later line", "a\nb,\"c\nd\ne\n", 2},
        {"no line feed at all", "\"abc", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(UnclosedQuoteLine(c.text), c.line);
    }
}

// A comma ends a cell, and what follows the last comma counts only if it is not empty. So "a,b,"
// has two cells and "," has one empty cell, while "a,,b" keeps its empty middle. Quotes have a
// meaning only at the start of a cell; the outer pair is removed, but doubled quotes inside are
// not reduced to one.
TEST(CsvCells, QuotingRules) {
    struct Case {
        const char* what;
        std::string line;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"plain cells", "a,b,c", {"a", "b", "c"}},
        {"quoted comma stays one cell without outer quotes", "1,\"x, y\",2", {"1", "x, y", "2"}},
        {"doubled quotes stay as written", "\"a\"\"b\",c", {"a\"\"b", "c"}},
        {"quote inside an unquoted cell stays", "ab\"c\"d,e", {"ab\"c\"d", "e"}},
        {"empty cells between commas", "a,,b", {"a", "", "b"}},
        {"trailing comma opens no empty cell", "a,b,", {"a", "b"}},
        {"single comma gives one empty cell", ",", {""}},
        {"unclosed quote loses the last cell", "a,\"b,c", {"a"}},
        {"quoted last cell", "a,\"b\"", {"a", "b"}},
        {"empty quoted cell", "\"\",x", {"", "x"}},
        {"empty line has no cells", "", {}},
        {"single character", "7", {"7"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Texts(SplitCells(c.line)), c.cells);
    }
}

TEST(CsvConvert, CellsByColumnType) {
    // Registration has to come before ResolveType is asked for "CsvTestKind", as the name is
    // unknown until then.
    EnumRegistry::Instance().Register("CsvTestKind", {{"Small", 0}, {"Large", 7}});
    struct Case {
        const char* type;
        const char* cell;
        Item expected;
    };
    // Each expected Item is built with an exact type, so the comparison covers the kind of value
    // as well as its size; an enum cell, for example, arrives as a 32-bit integer. Empty number
    // and bool cells mean zero and false. Numbers may have spaces around them, but strings keep
    // theirs, and for bool the word "true" is not true: "1" is.
    const Case cases[] = {
        {"int", "", Item{std::int32_t{0}}},
        {"int", "-42", Item{std::int32_t{-42}}},
        {"INT", " +5 ", Item{std::int32_t{5}}},
        {"uint", "4000000000", Item{std::uint32_t{4000000000u}}},
        {"long", "9000000000", Item{std::int64_t{9000000000}}},
        {"float", "0.5", Item{0.5f}},
        {"Float", "", Item{0.0f}},
        {"double", "1e3", Item{1000.0}},
        {"bool", "", Item{false}},
        {"bool", "1", Item{true}},
        {"bool", "true", Item{false}},
        {"string", " keep  spaces ", Item{std::string(" keep  spaces ")}},
        {"CsvTestKind", "Large", Item{std::int32_t{7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.cell);
        auto column = ResolveType(c.type);
        // Both assertions guard the dereferences that follow them.
        ASSERT_TRUE(column.has_value());
        auto converted = Convert(c.cell, *column);
        ASSERT_TRUE(converted.item.has_value()) << converted.error;
        EXPECT_EQ(*converted.item, c.expected);
    }
    // These must fail outright rather than give a partial or wrapped value: "12abc" is not 12,
    // 3000000000 does not fit 32 signed bits, and "-1" does not wrap around as unsigned. Enum
    // names match by exact case, unlike type names, where "INT" is accepted.
    const std::pair<const char*, const char*> malformed[] = {
        {"int", "12abc"}, {"int", "3000000000"}, {"uint", "-1"},           {"float", "x"},
        {"long", "1.5"},  {"int", "+"},          {"CsvTestKind", "large"}, {"float", "inf"},
    };
    for (const auto& [type, cell] : malformed) {
        SCOPED_TRACE(std::string(type) + " " + cell);
        // ResolveType can be dereferenced directly because the loop above has already asserted
        // that these types resolve.
        auto converted = Convert(cell, *ResolveType(type));
        EXPECT_FALSE(converted.item.has_value());
        EXPECT_FALSE(converted.error.empty());
    }
    EXPECT_FALSE(ResolveType("vector").has_value());
}

TEST(CsvParse, WholeTables) {
    const auto ok =
        Parse("id,name,flag\r\nint,string,bool\r\nexplained here\r\n1,\"a,b\",1\r\n\r\n2,c");
    ASSERT_TRUE(ok.content.has_value());
    const auto& content = *ok.content;
    EXPECT_EQ(*content.header, (std::vector<std::string>{"id", "name", "flag"}));
    ASSERT_EQ(content.rows.size(), 3u);
    EXPECT_EQ(content.rows[0].Count(), 3u);
    EXPECT_EQ(std::get<std::string>(*content.rows[0].Get("name")), "a,b");
    EXPECT_EQ(content.rows[1].Count(), 0u);  // the empty line
    EXPECT_EQ(content.rows[2].LineNumber(), 6);
    // Get returns null both for a column that this row is too short to reach and for a name that
    // is not in the header.
    EXPECT_EQ(content.rows[2].Get("flag"), nullptr);  // shorter row
    EXPECT_EQ(content.rows[2].Get("missing"), nullptr);

    struct Failure {
        const char* what;
        std::string text;
        int line;
        std::string reason;
    };
    const Failure failures[] = {
        {"empty text", "", 1, "missing header row"},
        {"no type row", "id,name\n", 2, "missing type row"},
        {"unknown type", "id,list\nint,vector\n-\n", 2, "error type:vector"},
        {"malformed number", "id,n\nint,int\n-\n1,2\n2,two\n", 5,
         "column n: malformed int \"two\""},
        {"more cells than types", "id\nint\n-\n1\n2,3\n", 5, "2 cells but 1 column types"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.what);
        const auto result = Parse(f.text);
        EXPECT_FALSE(result.content.has_value());
        ASSERT_TRUE(result.error.has_value());
        EXPECT_EQ(result.error->line, f.line);
        EXPECT_EQ(result.error->reason, f.reason);
    }
}

}  // namespace
}  // namespace wumble::CSV
