#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/json/json.hpp"
#include "game/net/net_context.hpp"
#include "game/net/net_request.hpp"
#include "game/net/promise.hpp"

namespace wumble {

// A predicate over a parsed response: true when it is acceptable.
template <class T>
using ResponseCheckAction = std::function<bool(const NetResponse<T>&)>;

namespace net_detail {

// One typed call as its sends repeat it.
struct TypedCall {
    std::string path;
    std::string body;  // the serialised request record
    std::string url;   // as the caller gave it ("" for the base URL)
    std::int32_t retrySecondsDelay = 2;
    std::optional<CookieDic> cookieDic;
};

// A send that ended: the body of a 2xx answer, or why not.
struct SendOutcome {
    bool ok = false;
    std::string body;
    NetError error;
};

// Sends `call` once and, while the send fails (network error, time-out, HTTP error status),
// again up to `retries` more times, each after the call's delay. `done` gets the first 2xx
// answer or the last failure, on the main thread.
void SendWithResends(std::shared_ptr<const TypedCall> call, std::int32_t retries,
                     std::function<void(SendOutcome)> done);

void LogRejection(const std::string& path, const NetError& error);

// One application-level attempt with `retries` left; `outer` takes the final result.
template <class T>
void Attempt(std::shared_ptr<const TypedCall> call, std::int32_t retries,
             ResponseCheckAction<T> check, Promise<NetResponse<T>> outer) {
    SendWithResends(call, retries,
                    [call, retries, check = std::move(check), outer](SendOutcome outcome) mutable {
                        if (!outcome.ok) {
                            LogRejection(call->path, outcome.error);
                            outer.Reject(std::move(outcome.error));
                            return;
                        }
                        std::string problem;
                        auto response = ParseNetResponse<T>(outcome.body, &problem);
                        if (!response) {
                            NetError error;
                            error.kind = NetError::Kind::Parse;
                            error.status = 200;
                            error.message = problem;
                            LogRejection(call->path, error);
                            outer.Reject(std::move(error));
                            return;
                        }
                        if (retries > 0 && check && !check(*response)) {
                            NetContext::Instance().Scheduler().After(
                                RetryDelay(call->retrySecondsDelay),
                                [call, retries, check = std::move(check), outer]() mutable {
                                    Attempt<T>(call, retries - 1, std::move(check),
                                               std::move(outer));
                                });
                            return;
                        }
                        outer.Resolve(std::move(*response));
                    });
}

}  // namespace net_detail

// The typed request path.
class NetManager {
  public:
    // POSTs `requestBody` (a NetRequest or a record derived from it, serialised with time_zone
    // first) to (`url`, or NetConstant.URL when empty) + `path`, plain concatenation. The
    // cookie is auth_token=T, the entries of `cookieDic` in order, then organic=1|0; every send
    // of a call carries the same entries.
    //
    // Each send times out after the typed send time-out (30 seconds), counted as a network
    // error. A send that fails (network error or HTTP error status) is repeated up to `retries`
    // more times, `retrySecondsDelay` seconds apart; when the last one fails the promise is
    // rejected. A 2xx body that is not an envelope rejects at once. When a response arrives with
    // `retries` > 0 and `responseCheckAction` refuses it, the whole call is made again after
    // `retrySecondsDelay` seconds with `retries` - 1, and its result (resolved or rejected) is
    // this call's; otherwise the response resolves unchanged, failed error_code included.
    template <class T, class R>
    static Promise<NetResponse<T>> Post(std::string path, const R& requestBody,
                                        std::string url = "", std::int32_t retries = 0,
                                        std::int32_t retrySecondsDelay = 2,
                                        ResponseCheckAction<T> responseCheckAction = {},
                                        std::optional<CookieDic> cookieDic = std::nullopt) {
        static_assert(std::is_base_of_v<NetRequest, R>, "request records derive from NetRequest");
        auto call = std::make_shared<net_detail::TypedCall>();
        call->path = std::move(path);
        call->body = engine::json::Dump(requestBody);
        call->url = std::move(url);
        call->retrySecondsDelay = retrySecondsDelay;
        call->cookieDic = std::move(cookieDic);
        Promise<NetResponse<T>> outer;
        net_detail::Attempt<T>(std::move(call), retries < 0 ? 0 : retries,
                               std::move(responseCheckAction), outer);
        return outer;
    }
};

}  // namespace wumble
