/*
 * Carries one typed call from its cookie to a single outcome. SendWithResends builds the request
 * once and puts it in a shared SendState; SendOnce sends a copy, and on failure the delay
 * scheduler calls SendOnce again with the same state until a send succeeds or the resends run out.
 * Judging the body belongs to Attempt in the header, which may start the sequence again with a
 * smaller count.
 */
#include "game/net/net_manager.hpp"

#include <spdlog/fmt/fmt.h>

#include "engine/log/log.hpp"
#include "game/net/constant.hpp"
#include "game/net/http_manager.hpp"

namespace wumble::net_detail {
namespace {

// Shared by the transport callback and the waiting timer task, so it lives as long as one of them
// is pending.
struct SendState {
    std::shared_ptr<const TypedCall> call;
    engine::HttpRequest request;
    std::int32_t resendsLeft = 0;
    std::function<void(SendOutcome)> done;
};

// Expects a result that did not succeed. `refused` is tested before `curlOk` so that a refusal is
// not classed as a network error, which SendOnce would resend.
NetError ErrorOf(const engine::HttpResult& result) {
    NetError error;
    error.status = result.status;
    error.timedOut = result.timedOut;
    if (result.refused) {
        error.kind = NetError::Kind::Refused;
        error.message = result.error;
    } else if (!result.curlOk) {
        error.kind = NetError::Kind::Network;
        error.message = result.timedOut ? "timed out" : result.error;
    } else {
        error.kind = NetError::Kind::HttpStatus;
        error.message = "HTTP status " + std::to_string(result.status);
    }
    return error;
}

void SendOnce(std::shared_ptr<SendState> state) {
    // A copy goes out because Send takes the request over; the state's own must stay whole for a
    // resend.
    engine::HttpRequest request = state->request;
    NetContext::Instance().Send(std::move(request), [state](engine::HttpResult result) {
        if (result.Succeeded()) {
            SendOutcome outcome;
            outcome.ok = true;
            outcome.body = std::move(result.body);
            state->done(std::move(outcome));
            return;
        }
        NetError error = ErrorOf(result);
        // A refused URL stays refused: sending it again cannot help.
        if (state->resendsLeft > 0 && error.kind != NetError::Kind::Refused) {
            // Counted down before the wait: 2 resends give at most 3 sends. If Attempt's check
            // then refuses the answer, it comes back with 1, then 0, so a call with 2 retries can
            // make 3 + 2 + 1 = 6 sends.
            --state->resendsLeft;
            NetContext::Instance().Scheduler().After(RetryDelay(state->call->retrySecondsDelay),
                                                     [state] { SendOnce(state); });
            return;
        }
        SendOutcome outcome;
        outcome.error = std::move(error);
        state->done(std::move(outcome));
    });
}

void RejectLater(std::function<void(SendOutcome)> done, NetError error) {
    // Outcomes reach the caller from the main queue, never from inside Post.
    engine::MainQueue::Instance().Post(
        [done = std::move(done), error = std::move(error)]() mutable {
            SendOutcome outcome;
            outcome.error = std::move(error);
            done(std::move(outcome));
        });
}

}  // namespace

void SendWithResends(std::shared_ptr<const TypedCall> call, std::int32_t retries,
                     std::function<void(SendOutcome)> done) {
    // Built once for this round of sends, so its resends carry the same token; a repeat started by
    // Attempt comes through here and asks for the token again.
    const std::string cookie =
        TypedCookie(HttpManager::GetToken(), call->cookieDic.value_or(CookieDic{}),
                    Constant::IsOrganicCampainUser());
    if (!IsSendableHeaderValue(cookie)) {
        NetError error;
        error.kind = NetError::Kind::Refused;
        error.message = "the cookie holds characters a header cannot carry";
        LogRejection(call->path, error);
        RejectLater(std::move(done), std::move(error));
        return;
    }
    auto state = std::make_shared<SendState>();
    state->request.url = (call->url.empty() ? NetConstant::URL() : call->url) + call->path;
    state->request.headers = {{"cookie", cookie}, {"Content-Type", "application/json"}};
    state->request.body = call->body;
    state->request.timeout = NetContext::Instance().Timing().typedSendTimeout;
    state->resendsLeft = retries < 0 ? 0 : retries;
    state->done = std::move(done);
    // Moved last, because the lines above still read the url, path and body through `call`.
    state->call = std::move(call);
    SendOnce(std::move(state));
}

void LogRejection(const std::string& path, const NetError& error) {
    // The path and the reason only: the request's cookie carries the token.
    engine::log::Warn(fmt::format("NetManager POST {} rejected: {}", path, error.message));
}

}  // namespace wumble::net_detail
