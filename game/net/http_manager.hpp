#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/json.hpp"
#include "engine/scene/component.hpp"
#include "game/core/event_args.hpp"
#include "game/core/singleton.hpp"

namespace wumble {

// Request paths of the event path; each is also the welfare-bus event under which its result is
// raised when the caller gives no callback.
struct ReqCode {
    static constexpr std::string_view Req_Bonus_Center = "a/zint/orchel/bonus_center/info";
    static constexpr std::string_view Req_Checkin = "a/zint/orchel/bonus_center/checkin";
    static constexpr std::string_view Req_Task_Reward = "a/zint/orchel/bonus_center/task_reward";
    static constexpr std::string_view Req_Frag_Reward = "a/zint/orchel/bonus_center/frag_reward";
    static constexpr std::string_view Req_Claim_Gift = "a/zint/orchel/bonus_center/claim_gift";
    static constexpr std::string_view Req_Bubble_Reward =
        "a/zint/orchel/bonus_center/bubble_reward";
    static constexpr std::string_view Req_level_Reward = "a/zint/orchel/bonus_center/claim_reward";
    static constexpr std::string_view Req_level_Info =
        "a/zint/orchel/bonus_center/game_reward_info";
    static constexpr std::string_view Req_Claim_Cash = "a/zint/orchel/bonus_center/claim_cash";
    static constexpr std::string_view Req_Coin_Sync = "a/zint/orchel/bonus_center/sync";
};

// Argument of a successful event-path request: the raw body and the caller's pass-through value.
struct HttpResponseArg : EventArgs {
    std::string responseData;
    std::string extraData;
};

// Argument of a failed event-path request: the transport's error text.
struct HttpResponseFail : EventArgs {
    std::string errorMsg;
    std::string extraData;
};

// (reqCode, response or error text, extraData).
using HttpRequestCallback = std::function<void(const std::string& reqCode, const std::string& text,
                                               const std::string& extraData)>;

// One pooled worker of the event path, on a persistent object named "HttpRequest".
class HttpRequest : public engine::Component {
  public:
    // 0 while a request is in flight, 1 when finished.
    std::int32_t m_state = 1;

    // POSTs `jsonString` to WELFARE_CENTER_URL + `suffix` with the event cookie and a
    // "application/json;charset=utf-8" body, timing out after the event time-out (10 seconds,
    // a network error). Calls `error_callback` on a network error or an HTTP error status,
    // else `callback` with the body; then returns itself to the manager. Nothing is called when
    // the worker is destroyed before the answer arrives.
    void requestPOST(std::string suffix, std::string jsonString, std::string extraData,
                     HttpRequestCallback callback, HttpRequestCallback error_callback);
};

// The event request path: a plain singleton over a pool of workers.
class HttpManager final : public Singleton<HttpManager> {
  public:
    // A copy of NetConstant.URL taken when the manager is made.
    [[nodiscard]] static const std::string& WELFARE_CENTER_URL();
    // "auth_token=" + AppUtility.getToken().
    [[nodiscard]] static std::string GetToken();

    // POSTs `jsonData` (written out with its members in the order they were added) to
    // `suffix`. Without `callback` the answer is raised on the welfare bus as `suffix` with an
    // HttpResponseArg; without `error_callback` a failure is raised likewise with an
    // HttpResponseFail. The sender of those events is the manager.
    void DoPostRequest(std::string_view suffix, const engine::json::Json& jsonData,
                       std::string extraData = {}, HttpRequestCallback callback = {},
                       HttpRequestCallback error_callback = {});

    void OnRequestSuccess(const std::string& reqCode, const std::string& responseData,
                          const std::string& extra);
    void OnRequestFail(const std::string& reqCode, const std::string& errorMsg,
                       const std::string& extra);

    // Takes a finished worker back: its object is deactivated and it joins the idle pool.
    void DequeueRequest(HttpRequest& worker);

    // A worker and the token that tells whether it still exists.
    struct WorkerRef {
        HttpRequest* worker = nullptr;
        std::weak_ptr<const void> alive;
        [[nodiscard]] bool Alive() const { return worker != nullptr && !alive.expired(); }
    };
    // Idle workers, and workers in flight.
    std::vector<WorkerRef> m_ReqGameObjPool;
    std::vector<WorkerRef> m_Requesting;

  private:
    friend class Singleton<HttpManager>;
    HttpManager();

    HttpRequest* TakeWorker();

    std::string welfareCenterUrl_;
};

}  // namespace wumble
