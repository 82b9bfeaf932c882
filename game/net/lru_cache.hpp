#pragma once

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace wumble {

// A map of at most MaxCount entries that forgets the least recently used key to make room.
// `List` holds the keys, most recently used first; Get moves its key to the front, ContainsKey
// does not. A look-up hashes the key once and moves one list node: no allocation.
template <class Value>
class LRUCache {
  public:
    explicit LRUCache(std::size_t maxCount) : MaxCount(maxCount == 0 ? 1 : maxCount) {}

    // Puts `key` first with `value`; a new key beyond MaxCount first evicts the least recently
    // used one. A key already held takes the new value.
    void Add(const std::string& key, Value value) {
        if (const auto it = Dic.find(key); it != Dic.end()) {
            it->second.value = std::move(value);
            List.splice(List.begin(), List, it->second.position);
            return;
        }
        if (Dic.size() >= MaxCount) {
            Dic.erase(List.back());
            List.pop_back();
        }
        List.push_front(key);
        Dic.emplace(key, Entry{std::move(value), List.begin()});
    }

    // The value of `key` (made most recently used), or nullptr.
    [[nodiscard]] const Value* Get(std::string_view key) {
        const auto it = Dic.find(key);
        if (it == Dic.end()) {
            return nullptr;
        }
        List.splice(List.begin(), List, it->second.position);
        return &it->second.value;
    }

    [[nodiscard]] bool ContainsKey(std::string_view key) const {
        return Dic.find(key) != Dic.end();
    }
    [[nodiscard]] std::size_t Count() const { return Dic.size(); }
    [[nodiscard]] const std::list<std::string>& Keys() const { return List; }

  private:
    struct Entry {
        Value value;
        std::list<std::string>::iterator position;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };

    std::size_t MaxCount;
    std::list<std::string> List;
    std::unordered_map<std::string, Entry, TextHash, std::equal_to<>> Dic;
};

}  // namespace wumble
