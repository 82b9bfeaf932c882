#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// Faults the server injects for client tests. Without a plan (mode None) it never injects any.
enum class FaultMode {
    None,
    Status500,  // answer HTTP 500 with an error envelope
    Timeout,    // hold the request longer than a client waits (bounded), then answer normally
    Slow,       // delay the answer by about two seconds, then answer normally
    Garbage,    // HTTP 200 with a body that is not JSON
};

struct FaultPlan {
    FaultMode mode = FaultMode::None;
    // The fault hits every request when 1, otherwise requests N, 2N, 3N... counted from 1.
    std::uint32_t every = 1;
};

// Reads "500", "timeout", "slow", "garbage" or "every-N:MODE" (also "every-Nth:MODE" with an
// ordinal suffix), N from 1 to 1000000. Nothing for any other text.
[[nodiscard]] std::optional<FaultPlan> ParseFaultPlan(std::string_view text);
[[nodiscard]] std::string_view FaultModeName(FaultMode mode);

// Counts requests and says which one gets the plan's fault. Thread-safe.
class FaultInjector {
  public:
    explicit FaultInjector(FaultPlan plan) : plan_(plan) {}
    // Counts one request; answers the fault it must get (None for most).
    FaultMode Next();
    [[nodiscard]] const FaultPlan& Plan() const { return plan_; }

  private:
    FaultPlan plan_;
    std::atomic<std::uint64_t> count_{0};
};

}  // namespace server
