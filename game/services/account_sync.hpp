#pragma once

#include <string_view>

namespace wumble {

// The game server's account sync of the cash balance and its cap (NetManager.SyncUserDataToServer:
// no retries, the answer only logged), as the cash ledger reaches it. While absent nothing is
// sent.
class AccountSync {
  public:
    static constexpr std::string_view kName = "AccountSync";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~AccountSync() = default;
    virtual void SyncUserData(float cashBalance, float maxCash) = 0;

  protected:
    AccountSync() = default;
    AccountSync(const AccountSync&) = default;
    AccountSync& operator=(const AccountSync&) = default;
};

class AccountSync::Null : public AccountSync {
  public:
    void SyncUserData(float /*cashBalance*/, float /*maxCash*/) override {}
};

}  // namespace wumble
