/*
 * Checks the typed preference helper against the store beneath it, by writing through one and
 * reading through the other. Reading an absent key also writes the default, so a getter can change
 * the store. Booleans are kept as the integers 1 and 0. AddInt either creates a key or adds to it,
 * and its return value tells which happened.
 */
#include "game/save/persisten_data_helper.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <variant>

#include "engine/prefs/pref_store.hpp"
#include "tests/game/save/store_fixture.hpp"

namespace wumble {
namespace {

using PersistenDataHelperTest = testing::StoreTest;

TEST_F(PersistenDataHelperTest, GettersStoreTheirDefaultWhenAbsent) {
    EXPECT_EQ(PersistenDataHelper::GetInt("I", 5), 5);
    // Comparing with a typed PrefValue checks the stored type as well as the number; the booleans
    // below must land as 32-bit integers.
    EXPECT_EQ(store().Get("I"), engine::PrefValue(std::int32_t{5}));

    EXPECT_FLOAT_EQ(PersistenDataHelper::GetFloat("F", 2.5f), 2.5f);
    EXPECT_EQ(store().Get("F"), engine::PrefValue(2.5f));

    EXPECT_EQ(PersistenDataHelper::GetString("S", "abc"), "abc");
    EXPECT_EQ(store().Get("S"), engine::PrefValue(std::string("abc")));

    EXPECT_TRUE(PersistenDataHelper::GetBool("B1", true));
    EXPECT_EQ(store().Get("B1"), engine::PrefValue(std::int32_t{1}));
    EXPECT_FALSE(PersistenDataHelper::GetBool("B0", false));
    EXPECT_EQ(store().Get("B0"), engine::PrefValue(std::int32_t{0}));
}

TEST_F(PersistenDataHelperTest, GettersAnswerTheStoredValueAndDoNotOverwriteIt) {
    store().SetInt("I", 9);
    store().SetFloat("F", 0.25f);
    store().SetString("S", "");
    EXPECT_EQ(PersistenDataHelper::GetInt("I", 5), 9);
    EXPECT_FLOAT_EQ(PersistenDataHelper::GetFloat("F", 1.0f), 0.25f);
    EXPECT_EQ(PersistenDataHelper::GetString("S", "default"), "") << "an empty text is a value";
    EXPECT_EQ(store().GetString("S", "x"), "");
}

TEST_F(PersistenDataHelperTest, GetBoolIsTrueOnlyForOne) {
    struct Case {
        std::int32_t stored;
        bool expected;
    };
    for (const Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        store().SetInt("B", c.stored);
        // The default is true, so a false result for 2 or -1 can only come from the stored value.
        EXPECT_EQ(PersistenDataHelper::GetBool("B", true), c.expected) << c.stored;
    }
}

TEST_F(PersistenDataHelperTest, SetBoolWritesOneOrZero) {
    PersistenDataHelper::SetBool("B", true);
    // The fallback -7 is neither 1 nor 0, so a missing write can't pass.
    EXPECT_EQ(store().GetInt("B", -7), 1);
    PersistenDataHelper::SetBool("B", false);
    EXPECT_EQ(store().GetInt("B", -7), 0);
}

// False means the key was created with the third argument; true means the number was added. The
// value goes from absent to 1, then 1 + 3 = 4, then 4 - 10 = -6.
TEST_F(PersistenDataHelperTest, AddIntCreatesWithoutAddingThenAdds) {
    EXPECT_FALSE(PersistenDataHelper::AddInt("X", 3, 1));
    EXPECT_EQ(store().GetInt("X", -1), 1) << "the added number is not applied on creation";
    EXPECT_TRUE(PersistenDataHelper::AddInt("X", 3, 1));
    EXPECT_EQ(store().GetInt("X", -1), 4);
    EXPECT_TRUE(PersistenDataHelper::AddInt("X", -10, 1));
    EXPECT_EQ(store().GetInt("X", -1), -6);
}

// The smallest integer as the initial value acts as a marker for "do not create": the call returns
// false and the key stays absent.
TEST_F(PersistenDataHelperTest, AddIntWithTheSmallestIntegerCreatesNothing) {
    EXPECT_FALSE(PersistenDataHelper::AddInt("X", 3, std::numeric_limits<std::int32_t>::min()));
    EXPECT_FALSE(store().HasKey("X"));
}

TEST_F(PersistenDataHelperTest, AddIntSaturatesAtTheIntegerRange) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t stored;
        std::int32_t added;
        std::int32_t expected;
    };
    // The first two sums pass the 32-bit range and stop at its ends. The third adds the two
    // extremes, which gives exactly -1, so it must not be clamped.
    for (const Case c : {Case{kMax - 1, 5, kMax}, Case{kMin + 1, -5, kMin}, Case{kMax, kMin, -1}}) {
        store().SetInt("X", c.stored);
        EXPECT_TRUE(PersistenDataHelper::AddInt("X", c.added, 0));
        EXPECT_EQ(store().GetInt("X", 0), c.expected) << c.stored << " + " << c.added;
    }
}

}  // namespace
}  // namespace wumble
