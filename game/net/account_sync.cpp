/*
 * Reports the player's cash balance and cap to the server. The cap goes through a saturating
 * conversion into the request, which is posted through NetManager, while a balance that is not
 * finite is refused before any request is built.
 */
#include "game/net/account_sync.hpp"

#include <cmath>
#include <limits>

#include "engine/log/log.hpp"
#include "game/net/net_manager.hpp"

namespace wumble {
namespace {

std::int32_t TruncateSaturating(float value) {
    // NaN compares false with both bounds below, so without this test it would reach the cast,
    // whose result is then undefined.
    if (std::isnan(value)) {
        return 0;
    }
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    // The bound is 2 to the 31st because a float cannot hold 2147483647. So 3e9 gives 2147483647,
    // and 2999.9 passes both tests and becomes 2999.
    if (value >= 2147483648.0f) {
        return kMax;
    }
    if (value <= -2147483648.0f) {
        return kMin;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace

SyncUserDataRequest MakeSyncUserDataRequest(float cashBalance, float maxCash) {
    SyncUserDataRequest request;
    request.money_balance = 0;
    request.cash_balance = cashBalance;
    request.spin_balance = 0;
    request.max_cash = TruncateSaturating(maxCash);
    return request;
}

Promise<NetResponse<engine::json::Json>> SyncUserDataToServer(float cashBalance, float maxCash) {
    if (!std::isfinite(cashBalance)) {
        engine::log::Error("syncDataToServer: the cash balance is not a finite number; not sent");
        Promise<NetResponse<engine::json::Json>> refused;
        NetError error;
        error.kind = NetError::Kind::Refused;
        error.message = "the cash balance is not a finite number";
        refused.Reject(std::move(error));
        return refused;
    }
    auto promise = NetManager::Post<engine::json::Json>(
        std::string(kAccountSyncPath), MakeSyncUserDataRequest(cashBalance, maxCash), "", 0, 2);
    promise
        .Then([](const NetResponse<engine::json::Json>& response) {
            engine::log::Info("syncDataToServer: " + response.ToString());
        })
        .Catch([](const NetError& error) {
            engine::log::Warn("syncDataToServer failed: " + error.message);
        });
    // The caller gets the posted promise, with the logging handlers already attached.
    return promise;
}

}  // namespace wumble
