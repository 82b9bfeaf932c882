#pragma once

#include <cstdint>
#include <string_view>

#include "engine/json/json.hpp"
#include "game/core/mono_singleton.hpp"

namespace wumble {

// The data of the server time endpoint: seconds since 1970-01-01 UTC, read as 64 bits.
struct SystemTimeModel {
    std::int64_t timestamp = 0;
};
WUMBLE_RECORD(SystemTimeModel, timestamp)

// The difference between the server's clock and the device's, asked once when it starts.
class BaseConfigTool : public MonoSingleton<BaseConfigTool> {
  public:
    static constexpr std::string_view kServerTimePath = "a/zint/trevan/system/current_time";

    void Start() override { SyncServerTime(); }

    // Posts the server time request (no retries). A successful answer with a timestamp from
    // 2000-01-01 to 2100-01-01 sets timeDiff; anything else is logged and leaves it as it was.
    void SyncServerTime();
    // Device UTC seconds + timeDiff.
    [[nodiscard]] std::int64_t ServerTimeTimeStamp() const;
    [[nodiscard]] std::int64_t timeDiff() const { return timeDiff_; }

  private:
    // Server minus device, in seconds; 0 until the first good answer.
    std::int64_t timeDiff_ = 0;
};

}  // namespace wumble
