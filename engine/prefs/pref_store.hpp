#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace engine {

// One stored value: a 32-bit integer, a 32-bit float or a text, as the game's key-value store
// holds them. Booleans are stored as integers by the game's helpers.
using PrefValue = std::variant<std::int32_t, float, std::string>;

// The kind of a stored value; the numbers are what the SQLite store writes in its type column.
enum class PrefType : int { Int = 1, Float = 2, String = 3 };

[[nodiscard]] PrefType TypeOf(const PrefValue& value);

// A flat map from text keys to values. Every set is written through at once (a group, below, may
// hold it back until the group commits). A key holds one value of one kind; setting it with
// another kind replaces it. A getter of the wrong kind answers its default, as the engine store
// the game was written for does. Used from the main thread.
class PrefStore {
  public:
    virtual ~PrefStore() = default;

    [[nodiscard]] virtual std::optional<PrefValue> Get(std::string_view key) const = 0;
    // Returns true when the value reached the store's storage; false (after logging why) when it
    // is kept for this run only.
    virtual bool Set(std::string_view key, PrefValue value) = 0;
    [[nodiscard]] virtual bool HasKey(std::string_view key) const = 0;
    // Deleting an absent key is not an error. Returns false when storage refused the change.
    virtual bool DeleteKey(std::string_view key) = 0;
    virtual bool DeleteAll() = 0;
    // Every key, in byte order.
    [[nodiscard]] virtual std::vector<std::string> Keys() const = 0;

    [[nodiscard]] std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    [[nodiscard]] float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    [[nodiscard]] std::string GetString(std::string_view key,
                                        std::string_view defaultValue = {}) const;
    bool SetInt(std::string_view key, std::int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    // A transaction over the sets and deletes made between Begin and End: they reach storage
    // together at End, or not at all when the program is killed before. Calls nest; only the
    // outermost End commits. A store without transactions writes each change at once. End
    // answers false, after logging why, when storage refused the commit (the values are still
    // kept for this run). Use PrefTransaction rather than calling these.
    virtual void BeginTransaction() {}
    virtual bool EndTransaction() { return true; }

    // A group of commits, such as a frame's. While a group is open, the changes made outside a
    // transaction are held back and reach storage together, in one commit, at Commit or at the
    // outermost EndGroup; a transaction inside a group rides in the same commit. Whatever lets
    // the world outside the process see what the game did (the frame loop before it shows a
    // frame or ends one, a request, an analytics line) calls Commit first. So a set that has
    // returned survives a kill for everyone who can tell: a kill can only lose changes whose
    // effects nobody outside has seen yet. Commit inside a transaction commits at its end.
    // Groups nest. Both answer false, after logging why, when storage refused the commit (the
    // values are still kept for this run). A store without groups writes each change at once.
    // Use PrefGroup rather than calling BeginGroup and EndGroup.
    virtual void BeginGroup() {}
    virtual bool EndGroup() { return true; }
    virtual bool Commit() { return true; }

    // A store that keeps the run's changes in memory until the run ends (a balance run's, see
    // SqlitePrefStore::Writes) writes them to storage now; other stores hold nothing back. False,
    // after logging why, when storage refused.
    virtual bool WriteBack() { return true; }
};

// One transaction of a store while this object lives (see PrefStore::BeginTransaction): for
// changes that belong together, such as a price and what it paid for. The store must outlive it.
class PrefTransaction {
  public:
    explicit PrefTransaction(PrefStore& store);
    PrefTransaction();  // on the current store
    ~PrefTransaction();
    PrefTransaction(const PrefTransaction&) = delete;
    PrefTransaction& operator=(const PrefTransaction&) = delete;

  private:
    PrefStore& store_;
};

// One group of a store while this object lives (see PrefStore::BeginGroup). The store must
// outlive it.
class PrefGroup {
  public:
    explicit PrefGroup(PrefStore& store);
    ~PrefGroup();
    PrefGroup(const PrefGroup&) = delete;
    PrefGroup& operator=(const PrefGroup&) = delete;

  private:
    PrefStore& store_;
};

// The process's current store, which the game reads everywhere. Until a store is set this is an
// empty in-memory store. Main thread only.
[[nodiscard]] PrefStore& Prefs();
// Makes `store` current (an empty in-memory store when null) and hands back the previous one.
std::unique_ptr<PrefStore> SetPrefStore(std::unique_ptr<PrefStore> store);

}  // namespace engine
