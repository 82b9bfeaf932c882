#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace server {

// The player ids of token keys a store engine has already looked up, so that identifying a
// known player costs no statement: a player's row, once made, is never removed and its id and
// key never change, so a remembered id stays true for every process on the same database.
// Holds at most `limit` keys and forgets them all when full (the next lookups go to the
// database again). Thread-safe.
class KnownPlayers {
  public:
    static constexpr std::size_t kDefaultLimit = 100000;
    explicit KnownPlayers(std::size_t limit = kDefaultLimit) : limit_(limit) {}

    [[nodiscard]] std::optional<std::int64_t> Find(const std::string& key) const {
        std::lock_guard lock(mutex_);
        if (const auto found = ids_.find(key); found != ids_.end()) {
            return found->second;
        }
        return std::nullopt;
    }

    void Remember(const std::string& key, std::int64_t id) {
        std::lock_guard lock(mutex_);
        if (ids_.size() >= limit_) {
            ids_.clear();
        }
        ids_.emplace(key, id);
    }

  private:
    std::size_t limit_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, std::int64_t> ids_;
};

}  // namespace server
