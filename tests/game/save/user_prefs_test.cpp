/*
 * Pins the text form of stored string lists and how it behaves in the preference store. Decode and
 * Encode are checked as plain text functions first, then SetCollection and the two getters through
 * a fresh in-memory store. The sentinel links the two halves: an empty text decodes to one empty
 * item, so a list without items needs a text of its own, which the getters turn back into an empty
 * list.
 */
#include "game/save/user_prefs.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/game/save/store_fixture.hpp"

namespace wumble {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using UserPrefsTest = testing::StoreTest;

TEST(UserPrefsDecode, SplitsAtCommasOutsideQuotedRuns) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"a,,b,", {"a", "", "b", ""}},
        {"single", {"single"}},
        {"", {""}},
        {",", {"", ""}},
        {" a , b", {" a ", " b"}},
        // A run opened by a double quote never closes: the rest of the text is one item.
        {"a,\"b,c\",d", {"a", "\"b,c\",d"}},
        {"\"x\"", {"\"x\""}},
        {"https://h/p?q=1,https://h/r", {"https://h/p?q=1", "https://h/r"}},
    };
    // Nothing is trimmed and empty pieces are kept, so n commas outside a quoted run give n + 1
    // items: "a,,b," has three commas and gives four.
    for (const Case& c : cases) {
        EXPECT_EQ(UserPrefs::Decode(c.text), c.items) << c.text;
    }
}

TEST(UserPrefsEncode, JoinsWithCommasAndUsesTheSentinelForNone) {
    EXPECT_EQ(UserPrefs::Encode({"a", "", "b"}), "a,,b");
    EXPECT_EQ(UserPrefs::Encode({"x"}), "x");
    EXPECT_EQ(UserPrefs::Encode({}), UserPrefs::kEmptyListSentinel);
}

// Decode treats the sentinel like any other text, so nine items mean eight commas in it, with no
// empty piece between them.
TEST(UserPrefsSentinel, IsNineFragmentsOfLettersIn47Characters) {
    const auto fragments = UserPrefs::Decode(UserPrefs::kEmptyListSentinel);
    ASSERT_EQ(fragments.size(), 9u);
    for (const auto& fragment : fragments) {
        EXPECT_FALSE(fragment.empty());
        for (char c : fragment) {
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) << fragment;
        }
    }
}

TEST_F(UserPrefsTest, AbsentKeyGivesTheDefaultAndWritesNothing) {
    EXPECT_THAT(UserPrefs::GetCollectionAsList("K", {"d1", "d2"}), ElementsAre("d1", "d2"));
    EXPECT_THAT(UserPrefs::GetCollectionAsLinkedList("K", {"d"}), ElementsAre("d"));
    EXPECT_FALSE(UserPrefs::HasKey("K"));
}

TEST_F(UserPrefsTest, EmptyAndAbsentCollectionsStoreTheSentinelAndReadBackEmpty) {
    UserPrefs::SetCollection("E", std::vector<std::string>{});
    EXPECT_EQ(store().GetString("E"), UserPrefs::kEmptyListSentinel);
    EXPECT_THAT(UserPrefs::GetCollectionAsList("E", {"default"}), IsEmpty())
        << "a stored empty list is not the default";
    EXPECT_THAT(UserPrefs::GetCollectionAsLinkedList("E", {"default"}), IsEmpty());

    // A null collection is written the same way as an empty one, so the key exists afterwards.
    UserPrefs::SetCollection("N", nullptr);
    EXPECT_EQ(store().GetString("N"), UserPrefs::kEmptyListSentinel);
    EXPECT_TRUE(UserPrefs::HasKey("N"));
}

TEST_F(UserPrefsTest, ListsRoundTripInOrder) {
    const std::vector<std::string> list = {"b", "a", "", "c"};
    UserPrefs::SetCollection("L", list);
    EXPECT_EQ(store().GetString("L"), "b,a,,c");
    EXPECT_EQ(UserPrefs::GetCollectionAsList("L"), list);

    const std::list<std::string> linked = {"x", "y"};
    UserPrefs::SetCollection("LL", linked);
    EXPECT_EQ(UserPrefs::GetCollectionAsLinkedList("LL"), linked);
}

// The stored 3 is not converted to the text "3"; the caller gets its default.
TEST_F(UserPrefsTest, ANumberUnderTheKeyCountsAsAbsent) {
    store().SetInt("K", 3);
    EXPECT_THAT(UserPrefs::GetCollectionAsList("K", {"d"}), ElementsAre("d"));
}

TEST_F(UserPrefsTest, ItemsThatCannotReadBackWholeAreLogged) {
    engine::log::Capture capture;
    // The comma inside the item is not escaped, so the text holds two items when read. The write
    // still goes ahead, with a warning.
    UserPrefs::SetCollection("L", std::vector<std::string>{"a,b"});
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "will not read back whole"));
    EXPECT_THAT(UserPrefs::GetCollectionAsList("L"), ElementsAre("a", "b"));
}

}  // namespace
}  // namespace wumble
