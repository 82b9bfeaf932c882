#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

namespace signal_detail {

// The part of a signal that a Connection can outlive the signal through.
class SlotTable {
  public:
    virtual ~SlotTable() = default;
    virtual void Disconnect(std::uint64_t id) = 0;
};

}  // namespace signal_detail

// A scoped subscription: the listener stays connected while the Connection lives. Move-only.
// Disconnecting after the signal is gone does nothing.
class [[nodiscard]] Connection {
  public:
    Connection() = default;
    Connection(std::weak_ptr<signal_detail::SlotTable> table, std::uint64_t id)
        : table_(std::move(table)), id_(id) {}
    Connection(Connection&& other) noexcept
        : table_(std::move(other.table_)), id_(std::exchange(other.id_, 0)) {}
    Connection& operator=(Connection&& other) noexcept {
        if (this != &other) {
            Disconnect();
            table_ = std::move(other.table_);
            id_ = std::exchange(other.id_, 0);
        }
        return *this;
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { Disconnect(); }

    void Disconnect() {
        if (auto table = table_.lock()) {
            table->Disconnect(id_);
        }
        table_.reset();
        id_ = 0;
    }
    // True while the listener is registered and the signal exists.
    [[nodiscard]] bool connected() const { return id_ != 0 && !table_.expired(); }

  private:
    std::weak_ptr<signal_detail::SlotTable> table_;
    std::uint64_t id_ = 0;
};

// A list of listeners called in the order they connected.
//
// Emission calls the listeners registered when it began; a listener connected during an emission
// first runs on the next one, a listener disconnected during an emission (also by itself) is not
// called after that. A listener connected with a lifetime token is skipped once the token has
// expired, so a component that was handed to Destroy hears nothing more even before its
// Connection is released. Emitting allocates nothing.
template <typename... Args>
class Signal {
  public:
    using Listener = std::function<void(Args...)>;

    Signal() : table_(std::make_shared<Table>()) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    Connection Connect(Listener listener) { return Connect({}, false, std::move(listener)); }
    Connection Connect(std::weak_ptr<const void> lifetime, Listener listener) {
        return Connect(std::move(lifetime), true, std::move(listener));
    }

    void Emit(Args... args) const {
        Table& t = *table_;
        // Keeps the table alive if a listener destroys the signal's owner.
        const std::shared_ptr<Table> keep = table_;
        ++t.emitting;
        const std::size_t count = t.slots.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Slots are heap nodes: a listener that connects more listeners (growing the list)
            // keeps running from a stable place, and a disconnected slot stays until compaction.
            const Slot& slot = *t.slots[i];
            if (slot.id == 0 || (slot.guarded && slot.lifetime.expired())) {
                continue;
            }
            slot.listener(args...);
        }
        --t.emitting;
        t.Compact();
    }

    // Drops every listener (their Connections become disconnected).
    void Clear() {
        for (auto& slot : table_->slots) {
            slot->id = 0;
        }
        table_->Compact();
    }

    [[nodiscard]] std::size_t listenerCount() const {
        std::size_t n = 0;
        for (const auto& slot : table_->slots) {
            n += slot->id != 0 ? 1 : 0;
        }
        return n;
    }

  private:
    struct Slot {
        std::uint64_t id = 0;  // 0: disconnected, removed at the next compaction
        bool guarded = false;
        std::weak_ptr<const void> lifetime;
        Listener listener;
    };
    struct Table final : signal_detail::SlotTable {
        std::vector<std::unique_ptr<Slot>> slots;
        std::uint64_t nextId = 1;
        int emitting = 0;
        void Disconnect(std::uint64_t id) override {
            for (auto& slot : slots) {
                if (slot->id == id) {
                    slot->id = 0;
                }
            }
            Compact();
        }
        // Removing entries is deferred while an emission walks the list by index.
        void Compact() {
            if (emitting == 0) {
                std::erase_if(slots, [](const std::unique_ptr<Slot>& s) { return s->id == 0; });
            }
        }
    };

    Connection Connect(std::weak_ptr<const void> lifetime, bool guarded, Listener listener) {
        Table& t = *table_;
        const std::uint64_t id = t.nextId++;
        t.slots.push_back(
            std::make_unique<Slot>(Slot{id, guarded, std::move(lifetime), std::move(listener)}));
        return Connection(table_, id);
    }

    std::shared_ptr<Table> table_;
};

}  // namespace engine
