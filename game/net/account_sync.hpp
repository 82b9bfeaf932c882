#pragma once

#include <cstdint>
#include <string_view>

#include "engine/json/json.hpp"
#include "game/net/net_request.hpp"
#include "game/net/promise.hpp"

namespace wumble {

// The cash ledger's report of the balance to the server.
struct SyncUserDataRequest : NetRequest {
    std::int32_t money_balance = 0;  // always 0
    float cash_balance = 0.0f;
    std::int32_t spin_balance = 0;  // always 0
    std::int32_t max_cash = 0;      // the cap, truncated
};
WUMBLE_NET_REQUEST(SyncUserDataRequest, money_balance, cash_balance, spin_balance, max_cash)

inline constexpr std::string_view kAccountSyncPath = "/a/zint/orchel/account/sync";

// The request the ledger's syncDataToServer sends: the balance and the cap truncated toward
// zero (a cap that is not a number, or beyond 32 bits, saturates: NaN gives 0).
[[nodiscard]] SyncUserDataRequest MakeSyncUserDataRequest(float cashBalance, float maxCash);

// CoinDataManager.syncDataToServer's request: posts MakeSyncUserDataRequest on the typed path
// with no retries (delay 2, no check). Completion only logs: the answer's envelope when it
// arrives, a warning when it fails; the local balance stays authoritative. A balance that is
// not a finite number is not sent (it has no JSON form); the returned promise then rejects.
Promise<NetResponse<engine::json::Json>> SyncUserDataToServer(float cashBalance, float maxCash);

}  // namespace wumble
