/*
 * Sends JSON POST requests through reusable worker components and reports each result to a
 * callback or, by default, on the welfare event bus. DoPostRequest fills in missing callbacks,
 * takes a worker and starts it; the worker sends the request, calls one callback and hands itself
 * back. The manager keeps idle and busy workers in two lists, and a worker moves between them as
 * it is taken and returned. Each entry carries a lifetime token, since a worker can be destroyed
 * while the manager still refers to it.
 */
#include "game/net/http_manager.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>

#include "engine/core/main_queue.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "game/core/event_manager.hpp"
#include "game/net/app_utility.hpp"
#include "game/net/net_context.hpp"
#include "game/net/net_request.hpp"
#include "game/save/pref_keys.hpp"

namespace wumble {

void HttpRequest::requestPOST(std::string suffix, std::string jsonString, std::string extraData,
                              HttpRequestCallback callback, HttpRequestCallback error_callback) {
    const std::string cookie =
        EventCookie(HttpManager::GetToken(), AppUtility::GetAppVersion(),
                    engine::Prefs().GetInt(prefkeys::PRIZE_CENTER_VERSION, 0));
    // Both the early refusal and the network answer end here, so the worker is handed back the
    // same way in each case. The callback runs while the worker is still listed as busy, so a
    // request started from it gets another worker.
    auto finish = [this, alive = Lifetime(), suffix, extraData, callback, error_callback](
                      bool ok, const std::string& text) {
        if (alive.expired()) {
            engine::log::Debug(fmt::format("HttpRequest {}: worker gone, answer dropped", suffix));
            return;
        }
        if (ok) {
            callback(suffix, text, extraData);
        } else {
            error_callback(suffix, text, extraData);
        }
        // The callback may have destroyed this worker, so the token is tested again before the
        // state is written.
        if (alive.expired()) {
            return;
        }
        m_state = 1;
        HttpManager::Instance().DequeueRequest(*this);
    };
    if (!IsSendableHeaderValue(cookie)) {
        engine::log::Warn(fmt::format(
            "HttpRequest {}: the cookie holds characters a header cannot carry", suffix));
        // The failure goes through the main queue, so the error callback does not run inside the
        // caller's own call.
        engine::MainQueue::Instance().Post(
            [finish] { finish(false, "the cookie holds characters a header cannot carry"); });
        return;
    }
    engine::HttpRequest request;
    request.url = HttpManager::WELFARE_CENTER_URL() + suffix;
    request.headers = {{"Content-Type", "application/json;charset=utf-8"}, {"cookie", cookie}};
    request.body = std::move(jsonString);
    request.timeout = NetContext::Instance().Timing().eventTimeout;
    // A failed transfer reports "timed out" or the transport's text; a completed one that did not
    // succeed reports its status, such as "HTTP status 404".
    NetContext::Instance().Send(std::move(request), [finish](engine::HttpResult result) {
        if (result.Succeeded()) {
            finish(true, result.body);
        } else if (!result.curlOk) {
            finish(false, result.timedOut ? "timed out" : result.error);
        } else {
            finish(false, "HTTP status " + std::to_string(result.status));
        }
    });
}

HttpManager::HttpManager() : welfareCenterUrl_(NetConstant::URL()) {}

const std::string& HttpManager::WELFARE_CENTER_URL() {
    return Instance().welfareCenterUrl_;
}

std::string HttpManager::GetToken() {
    return "auth_token=" + AppUtility::getToken();
}

HttpRequest* HttpManager::TakeWorker() {
    // Workers destroyed with their scene never come back; forget them.
    std::erase_if(m_Requesting, [](const WorkerRef& ref) { return !ref.Alive(); });
    // The worker idle longest is used first, and dead entries are discarded on the way. The entry
    // is copied out before the erase, which would destroy it.
    while (!m_ReqGameObjPool.empty()) {
        WorkerRef ref = m_ReqGameObjPool.front();
        m_ReqGameObjPool.erase(m_ReqGameObjPool.begin());
        if (ref.Alive()) {
            ref.worker->gameObject().SetActive(true);
            m_Requesting.push_back(ref);
            return ref.worker;
        }
    }
    // A current scene is needed only to create a worker; an idle one is reused without it. The
    // pool has no upper limit, so three requests in flight at once need three workers.
    engine::Scene* scene = engine::Scene::Current();
    if (scene == nullptr) {
        return nullptr;
    }
    engine::GameObject& object = scene->CreateObject("HttpRequest");
    // The manager outlives scene loads, so its workers do too.
    object.persistent(true);
    HttpRequest& worker = object.AddComponent<HttpRequest>();
    // DequeueRequest finds the worker through this entry, and without it the worker would never
    // return to the pool.
    m_Requesting.push_back(WorkerRef{&worker, worker.Lifetime()});
    return &worker;
}

void HttpManager::DoPostRequest(std::string_view suffix, const engine::json::Json& jsonData,
                                std::string extraData, HttpRequestCallback callback,
                                HttpRequestCallback error_callback) {
    if (!callback) {
        callback = [](const std::string& reqCode, const std::string& text,
                      const std::string& extra) {
            HttpManager::Instance().OnRequestSuccess(reqCode, text, extra);
        };
    }
    if (!error_callback) {
        error_callback = [](const std::string& reqCode, const std::string& text,
                            const std::string& extra) {
            HttpManager::Instance().OnRequestFail(reqCode, text, extra);
        };
    }
    HttpRequest* worker = TakeWorker();
    if (worker == nullptr) {
        engine::log::Error(
            fmt::format("HttpManager {}: no scene to hold a request worker", suffix));
        engine::MainQueue::Instance().Post(
            [error_callback, reqCode = std::string(suffix), extra = std::move(extraData)] {
                // The callback and texts are captured by value because this runs after
                // DoPostRequest has returned.
                error_callback(reqCode, "no scene to hold a request worker", extra);
            });
        return;
    }
    worker->m_state = 0;
    worker->requestPOST(std::string(suffix), engine::json::DumpJson(jsonData), std::move(extraData),
                        std::move(callback), std::move(error_callback));
}

void HttpManager::OnRequestSuccess(const std::string& reqCode, const std::string& responseData,
                                   const std::string& extra) {
    // The argument lives on this stack frame, so a listener must copy what it wants to keep.
    HttpResponseArg arg;
    arg.responseData = responseData;
    arg.extraData = extra;
    WelfareCenterEventManager::Instance().DispatchEvent(reqCode, this, &arg);
}

// Failures are raised under the same event name as successes, so a listener has to tell the two
// argument types apart.
void HttpManager::OnRequestFail(const std::string& reqCode, const std::string& errorMsg,
                                const std::string& extra) {
    HttpResponseFail arg;
    arg.errorMsg = errorMsg;
    arg.extraData = extra;
    WelfareCenterEventManager::Instance().DispatchEvent(reqCode, this, &arg);
}

void HttpManager::DequeueRequest(HttpRequest& worker) {
    const auto same = [&worker](const WorkerRef& ref) { return ref.worker == &worker; };
    const auto it = std::find_if(m_Requesting.begin(), m_Requesting.end(), same);
    // A worker that is not listed as busy is ignored, which keeps one handed back twice from
    // entering the idle pool twice.
    if (it == m_Requesting.end()) {
        return;
    }
    WorkerRef ref = *it;
    m_Requesting.erase(it);
    worker.gameObject().SetActive(false);
    m_ReqGameObjPool.push_back(std::move(ref));
}

}  // namespace wumble
