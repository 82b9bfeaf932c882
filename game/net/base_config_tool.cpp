/*
 * Estimates the server's clock by keeping one offset from the device clock. The answer to the
 * request sets the offset, and later reads only add it to the current device time.
 */
#include "game/net/base_config_tool.hpp"

#include <spdlog/fmt/fmt.h>

#include <memory>
#include <string>

#include "engine/core/clock.hpp"
#include "engine/log/log.hpp"
#include "game/net/net_manager.hpp"

namespace wumble {

void BaseConfigTool::SyncServerTime() {
    // The answer can arrive after this object is gone, so the handler tests this token before it
    // touches any member.
    const std::weak_ptr<const void> alive = Lifetime();
    NetManager::Post<SystemTimeModel>(std::string(kServerTimePath), NetRequest{})
        .Then([this, alive](const NetResponse<SystemTimeModel>& response) {
            if (alive.expired()) {
                return;
            }
            if (!response.IsSucceedAndDataNotNull()) {
                engine::log::Warn(fmt::format("BaseConfigTool: no server time (error_code {})",
                                              response.error_code));
                return;
            }
            if (!IsServerTimestampInRange(response.data->timestamp)) {
                engine::log::Warn(
                    fmt::format("BaseConfigTool: the server time {} is out of range; not taken",
                                response.data->timestamp));
                return;
            }
            // The device clock is read when the answer arrives. With a server time of 1700000100
            // and a device time of 1700000040, the offset is 60.
            timeDiff_ = response.data->timestamp - engine::Clock::Instance().NowUtcSeconds();
        })
        .Catch([](const NetError& error) {
            engine::log::Warn("BaseConfigTool: the server time failed: " + error.message);
        });
}

std::int64_t BaseConfigTool::ServerTimeTimeStamp() const {
    return engine::Clock::Instance().NowUtcSeconds() + timeDiff_;
}

}  // namespace wumble
