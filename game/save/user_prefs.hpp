#pragma once

#include <concepts>
#include <cstddef>
#include <list>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

namespace wumble {

// Lists of texts in the preference store, kept as one text: the items joined by "," with nothing
// else added. An empty or absent list is stored as kEmptyListSentinel, so that "stored empty" and
// "never stored" stay apart.
//
// The encoding has no escapes: an item holding "," reads back as several items, and a double
// quote makes the rest of the text one item. Such items are stored as given and logged; callers
// that need them whole keep them out of lists.
class UserPrefs {
  public:
    // Nine fragments of letters joined by commas; no list that the game stores equals it.
    static constexpr std::string_view kEmptyListSentinel =
        "wumble,empty,list,marker,never,a,real,item,zqxj";
    static_assert(kEmptyListSentinel.size() == 47);

    [[nodiscard]] static bool HasKey(std::string_view key);

    // `defaultCollection` when the key is absent (or holds no text); empty for the sentinel;
    // otherwise the decoded items. Nothing is written.
    [[nodiscard]] static std::vector<std::string> GetCollectionAsList(
        std::string_view key, std::vector<std::string> defaultCollection = {});
    [[nodiscard]] static std::list<std::string> GetCollectionAsLinkedList(
        std::string_view key, std::list<std::string> defaultCollection = {});

    // Stores the encoded items, or the sentinel when there are none.
    template <std::ranges::input_range R>
    requires std::convertible_to<std::ranges::range_reference_t<R>, std::string_view>
    static void SetCollection(std::string_view key, const R& collection) {
        std::vector<std::string_view> items;
        for (const auto& item : collection) {
            items.emplace_back(item);
        }
        Store(key, items);
    }
    // An absent collection: stores the sentinel.
    static void SetCollection(std::string_view key, std::nullptr_t);

    // The stored text of `items`: joined by ",", or the sentinel for none.
    [[nodiscard]] static std::string Encode(const std::vector<std::string_view>& items);
    // The items of a stored text that is not the sentinel. Commas outside a quoted run separate
    // items; items are untrimmed, empty items stay, and a text without separators is one item.
    [[nodiscard]] static std::vector<std::string> Decode(std::string_view text);

  private:
    static void Store(std::string_view key, const std::vector<std::string_view>& items);
};

}  // namespace wumble
