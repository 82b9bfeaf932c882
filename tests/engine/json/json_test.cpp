/*
 * Checks how records become JSON text with Dump and come back with Parse, and the same through
 * trees with ToJson and FromJson, using the fields named in the WUMBLE_RECORD lists. Failures come
 * in two grades. Text that is not a JSON object gives no value at all, while a field of the wrong
 * kind keeps its default, is counted in the ParseReport and is logged with its path. Many defaults
 * of City are not zero, so a kept default can be told from a cleared field.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/json/json.hpp"
#include "engine/log/log.hpp"

// Records shaped like the game's: declared in their own namespace, as game code declares them.
namespace sample {

// Enums are written as their number, mystery as 1, so renumbering them would change the meaning of
// text already written.
enum class ChestType { normal = 0, mystery = 1, free = 2, puzzle = 3 };

struct Building {
    int id = 0;
    bool isUnpacked = false;
    ChestType type = ChestType::normal;
    bool operator==(const Building&) const = default;
};
WUMBLE_RECORD(Building, id, isUnpacked, type)

struct City {
    // Not in alphabetical order, so that a sorting writer would show.
    std::string zone = "Shanghai";
    std::int64_t coins = 600;
    // 0.25 and 0.5 are exact in binary, so the expected texts need no rounding.
    float cash = 0.25f;
    double ratio = 0.5;
    std::vector<Building> buildings;
    std::array<int, 3> got{};
    std::map<std::string, int> counters;
    // Written as null when empty, and null reads back as empty without counting as a wrong kind.
    std::optional<int> maybe;

    struct Stamp {
        std::string date = "2026-01-01";
        std::uint32_t count = 9;
        bool operator==(const Stamp&) const = default;
        WUMBLE_RECORD_INSIDE(Stamp, date, count)
    };
    Stamp stamp;
    bool operator==(const City&) const = default;
};
// The order of this list is the order of the keys in the output, so moving a name changes the
// text.
WUMBLE_RECORD(City, zone, coins, cash, ratio, buildings, got, counters, maybe, stamp)

}  // namespace sample

namespace engine::json {
namespace {

using sample::Building;
using sample::ChestType;
using sample::City;

TEST(JsonRecordTest, WritesListedFieldsInOrderCompactly) {
    City city;
    city.buildings = {{10001, true, ChestType::mystery}, {}};
    city.got = {1, 0, 2};
    // Given as b, a but written as a, b, since std::map sorts its keys. The fields of the record
    // itself are not sorted.
    city.counters = {{"b", 2}, {"a", 1}};
    city.maybe = 4;
    EXPECT_EQ(Dump(city),
              R"({"zone":"Shanghai","coins":600,"cash":0.25,"ratio":0.5,)"
              R"("buildings":[{"id":10001,"isUnpacked":true,"type":1},)"
              R"({"id":0,"isUnpacked":false,"type":0}],"got":[1,0,2],)"
              R"("counters":{"a":1,"b":2},"maybe":4,"stamp":{"date":"2026-01-01","count":9}})");
    // An empty optional keeps its key in the output.
    city.maybe.reset();
    EXPECT_NE(Dump(city).find(R"("maybe":null)"), std::string::npos);
}

// The text is the shortest that still gives the same float: 0.1f is written as 0.1, where going
// through double would give 0.10000000149011612. Whole values keep a ".0".
TEST(JsonRecordTest, FloatsAreWrittenShortAndReadBackExactly) {
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"},
        {12.5f, "12.5"},
        {1.0f / 3.0f, "0.33333334"},
        {16777216.0f, "16777216.0"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {-0.0f, "-0.0"},
    };
    for (const auto& c : cases) {
        City city;
        city.cash = c.value;
        const std::string text = Dump(city);
        // The comma closes the match, so a longer number that merely begins with the expected
        // digits does not pass.
        EXPECT_NE(text.find(std::string(R"("cash":)") + c.text + ","), std::string::npos) << text;
        const auto back = Parse<City>(text);
        ASSERT_TRUE(back.has_value());
        // Bits are compared because -0.0 == 0.0 is true and would hide a lost sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back->cash), std::bit_cast<std::uint32_t>(c.value))
            << c.text;
    }
}

TEST(JsonRecordTest, RoundTripKeepsEveryField) {
    City city;
    city.zone = "上海";
    // Far above 2^53, so a detour through double would change it.
    city.coins = std::numeric_limits<std::int64_t>::max();
    city.cash = 298.99f;
    // The sum is 0.30000000000000004, which needs all 17 digits to come back unchanged.
    city.ratio = 0.1 + 0.2;
    city.buildings.assign(25, Building{});
    city.buildings[3] = {10007, true, ChestType::puzzle};
    city.got = {5, 6, 7};
    city.counters = {{"lv", 3}};
    city.maybe = -1;
    // 4000000000 is above the signed 32-bit maximum of 2147483647, so reading it as int would
    // fail.
    city.stamp = {"2026-12-22", 4000000000u};
    const auto back = Parse<City>(Dump(city));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, city);
}

TEST(JsonRecordTest, MissingAndUnknownFieldsKeepDefaults) {
    const auto empty = Parse<City>("{}");
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(*empty, City{});

    const auto some = Parse<City>(R"({"coins":5,"extra":[1,2],"stamp":{"count":2}})");
    ASSERT_TRUE(some.has_value());
    City expected;
    expected.coins = 5;
    // A nested record is filled field by field too: count is replaced while date keeps its
    // default.
    expected.stamp.count = 2;
    EXPECT_EQ(*some, expected);
}

struct WrongKindCase {
    const char* text;
    std::size_t wrongFields;
    City expected;
};

// Builds an expected City from the defaults plus one change, so that a row states just what
// differs.
City With(auto change) {
    City city;
    change(city);
    return city;
}

TEST(JsonRecordTest, FieldsOfTheWrongKindKeepTheirDefaults) {
    // An integer field takes 3.0 but not 1.5, and values outside its range count as wrong:
    // 4294967296 is one more than a uint32 can hold, and 1e39 is beyond the largest float, about
    // 3.4e38. Surplus elements of a fixed array are dropped without being counted.
    const WrongKindCase cases[] = {
        {R"({"coins":"600000"})", 1, City{}},
        {R"({"coins":1.5})", 1, City{}},
        {R"({"coins":3.0})", 0, With([](City& c) { c.coins = 3; })},
        {R"({"coins":1e300})", 1, City{}},
        {R"({"coins":18446744073709551615})", 1, City{}},
        {R"({"stamp":{"count":-1}})", 1, City{}},
        {R"({"stamp":{"count":4294967296}})", 1, City{}},
        {R"({"cash":"0.5"})", 1, City{}},
        {R"({"cash":1e39})", 1, City{}},
        {R"({"cash":7})", 0, With([](City& c) { c.cash = 7.0f; })},
        {R"({"zone":5})", 1, City{}},
        {R"({"stamp":5})", 1, City{}},
        {R"({"buildings":{}})", 1, City{}},
        {R"({"buildings":[{"id":1,"type":2},5,{"id":"x","isUnpacked":1}]})", 3, With([](City& c) {
             // Three wrong kinds: the element 5, the id "x" and the number given for isUnpacked.
             // The bad elements stay in the list as defaults, so later ones keep their index.
             c.buildings = {{1, false, ChestType::free}, {}, {}};
         })},
        {R"({"got":[1,2,3,4]})", 0, With([](City& c) {
             c.got = {1, 2, 3};
         })},
        {R"({"got":[7,"x"]})", 1, With([](City& c) {
             c.got = {7, 0, 0};
         })},
        {R"({"counters":{"a":1,"b":"x"}})", 1, With([](City& c) {
             // A map differs from a list here: the bad entry is left out, not added with a
             // default.
             c.counters = {{"a", 1}};
         })},
        {R"({"counters":[1]})", 1, City{}},
        {R"({"maybe":null})", 0, City{}},
        {R"({"maybe":"4"})", 1, City{}},
    };
    for (const auto& c : cases) {
        // A new report per row, so no count can carry over from the row before.
        ParseReport report;
        const auto city = Parse<City>(c.text, &report);
        ASSERT_TRUE(city.has_value()) << c.text;
        EXPECT_EQ(*city, c.expected) << c.text << " gave " << Dump(*city);
        EXPECT_EQ(report.wrongKindFields, c.wrongFields) << c.text;
    }
}

TEST(JsonRecordTest, WrongKindsAreLoggedWithTheirPath) {
    // The capture must exist before Parse runs in order to see its messages. Indexes in paths
    // start at 0, so the third building is buildings[2].
    log::Capture capture;
    (void)Parse<City>(R"({"buildings":[{},{},{"id":"x"}],"stamp":{"date":1}})");
    EXPECT_TRUE(capture.Contains(log::Level::Debug, "buildings[2].id"));
    EXPECT_TRUE(capture.Contains(log::Level::Debug, "stamp.date"));
}

TEST(JsonRecordTest, TextThatIsNotAJsonObjectGivesNothing) {
    // Valid JSON such as 5, null or [1,2] is refused as well, since the top level must be an
    // object. A trailing comma or text after the closing brace also rejects the whole input.
    for (const char* text : {"", "not json", "[1,2]", "5", "\"s\"", "null", "{", R"({"a":1,})",
                             R"({"a":1} trailing)", "{\"zone\":\"\xff\"}x"}) {
        EXPECT_FALSE(Parse<Building>(text).has_value()) << text;
    }
}

TEST(JsonRecordTest, TextsAreUtf8AndBadBytesDoNotStopTheDump) {
    City city;
    city.zone = "上海";
    EXPECT_EQ(Dump(city).substr(0, 16), "{\"zone\":\"上海\"");
    city.zone = "a\xff";
    // The byte that is not UTF-8 becomes U+FFFD, which takes three bytes: 9 + 1 + 3 + 1 = 14.
    EXPECT_EQ(Dump(city).substr(0, 14), "{\"zone\":\"a\xEF\xBF\xBD\"");
}

TEST(JsonRecordTest, MapsOfTextKeysAreTopLevelObjectsToo) {
    using Usage = std::map<std::string, std::map<std::string, int>>;
    const Usage usage = {{"spin", {{"lv", 2}, {"count", 5}}}, {"box", {}}};
    EXPECT_EQ(Dump(usage), R"({"box":{},"spin":{"count":5,"lv":2}})");
    EXPECT_EQ(Parse<Usage>(Dump(usage)), usage);
    EXPECT_EQ(Dump(Usage{}), "{}");
    ParseReport report;
    // The entry x is dropped from inside a, and b is dropped whole because 3 is not an object,
    // which makes two wrong kinds.
    const auto partly = Parse<Usage>(R"({"a":{"lv":1,"x":"y"},"b":3})", &report);
    EXPECT_EQ(partly, (Usage{{"a", {{"lv", 1}}}}));
    EXPECT_EQ(report.wrongKindFields, 2u);
    EXPECT_EQ(report.wrongKindPaths, (std::vector<std::string>{"a.x", "b"}));
    EXPECT_FALSE(Parse<Usage>("[]").has_value());
}

TEST(JsonRecordTest, TreesConvertBothWays) {
    const Building building{10002, true, ChestType::free};
    const Json tree = ToJson(building);
    ASSERT_TRUE(tree.is_object());
    EXPECT_EQ(tree.begin().key(), "id");
    EXPECT_EQ(FromJson<Building>(tree), building);
    // A tree of the wrong kind gives a default record, whereas Parse gives nothing for the text of
    // an array.
    EXPECT_EQ(FromJson<Building>(Json::array()), Building{});
}

}  // namespace
}  // namespace engine::json
