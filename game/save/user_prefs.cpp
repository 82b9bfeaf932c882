#include "game/save/user_prefs.hpp"

#include <optional>
#include <variant>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"

namespace wumble {

namespace {

// The stored text under `key`, or nothing when the key is absent or holds a number.
std::optional<std::string> StoredText(std::string_view key) {
    auto value = engine::Prefs().Get(key);
    if (!value) {
        return std::nullopt;
    }
    if (auto* text = std::get_if<std::string>(&*value)) {
        return std::move(*text);
    }
    engine::log::Warn("UserPrefs: key " + std::string(key) + " holds no text; using the default");
    return std::nullopt;
}

// Scans `text` for item boundaries. A run opens at `open` and nests: inside it `open` deepens and
// `close` lessens, the opening test first. For lists both are the double quote, so a run opened by
// a double quote lasts to the end of the text.
std::vector<std::string> Split(std::string_view text, char open, char close) {
    std::vector<std::string> items;
    std::size_t start = 0;
    int depth = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (depth == 0) {
            if (c == open) {
                depth = 1;
            } else if (c == ',') {
                items.emplace_back(text.substr(start, i - start));
                start = i + 1;
            }
        } else if (c == open) {
            ++depth;
        } else if (c == close) {
            --depth;
        }
    }
    items.emplace_back(text.substr(start));
    return items;
}

}  // namespace

bool UserPrefs::HasKey(std::string_view key) {
    return engine::Prefs().HasKey(key);
}

std::vector<std::string> UserPrefs::GetCollectionAsList(
    std::string_view key, std::vector<std::string> defaultCollection) {
    auto text = StoredText(key);
    if (!text) {
        return defaultCollection;
    }
    if (*text == kEmptyListSentinel) {
        return {};
    }
    return Decode(*text);
}

std::list<std::string> UserPrefs::GetCollectionAsLinkedList(
    std::string_view key, std::list<std::string> defaultCollection) {
    auto text = StoredText(key);
    if (!text) {
        return defaultCollection;
    }
    if (*text == kEmptyListSentinel) {
        return {};
    }
    auto items = Decode(*text);
    return {std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())};
}

void UserPrefs::SetCollection(std::string_view key, std::nullptr_t) {
    Store(key, {});
}

std::string UserPrefs::Encode(const std::vector<std::string_view>& items) {
    if (items.empty()) {
        return std::string(kEmptyListSentinel);
    }
    std::string text;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) {
            text += ',';
        }
        text += items[i];
    }
    return text;
}

std::vector<std::string> UserPrefs::Decode(std::string_view text) {
    return Split(text, '"', '"');
}

void UserPrefs::Store(std::string_view key, const std::vector<std::string_view>& items) {
    for (std::string_view item : items) {
        if (item.find_first_of(",\"") != std::string_view::npos) {
            engine::log::Warn("UserPrefs: an item of " + std::string(key) +
                              " holds a comma or a double quote and will not read back whole");
            break;
        }
    }
    engine::Prefs().SetString(key, Encode(items));
}

}  // namespace wumble
