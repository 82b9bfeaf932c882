/*
 * Fetches the remote configuration, serves its values with built-in fall-backs, and requests the
 * bonus configuration from the game server. Start checks the dependencies; when they are
 * available, Configure sets the defaults and starts the fetch, and FetchComplete activates the
 * result before it announces it. The typed readers parse the service's text on each call, so they
 * follow whatever is active at that moment. The bonus request runs independently of all this and
 * announces its own result. Listeners learn of both through EventManager.
 */
#include "game/config/remote_config_manager.hpp"

#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>

#include "engine/core/clock.hpp"
#include "engine/format/format.hpp"
#include "engine/log/log.hpp"
#include "game/config/ab_test.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/net/app_utility.hpp"
#include "game/net/net_manager.hpp"
#include "game/net/net_request.hpp"
#include "game/services/fortune_creature.hpp"

namespace wumble {

namespace {

// UnavailableOther shares the final return with any value outside the listed ones, so the log
// always gets a name.
std::string_view DependencyName(platform::DependencyStatus status) {
    switch (status) {
        case platform::DependencyStatus::Available:
            return "Available";
        case platform::DependencyStatus::UnavailableDisabled:
            return "UnavailableDisabled";
        case platform::DependencyStatus::UnavailableInvalid:
            return "UnavailableInvalid";
        case platform::DependencyStatus::UnavailableMissing:
            return "UnavailableMissing";
        case platform::DependencyStatus::UnavailablePermission:
            return "UnavailablePermission";
        case platform::DependencyStatus::UnavailableUpdateRequired:
            return "UnavailableUpdateRequired";
        case platform::DependencyStatus::UnavailableUpdating:
            return "UnavailableUpdating";
        case platform::DependencyStatus::UnavailableOther:
            break;
    }
    return "UnavailableOther";
}

// Empty text counts as blank. The unsigned char parameter matters: std::isspace is undefined for
// negative character values, which UTF-8 bytes can produce.
bool IsBlank(std::string_view text) {
    return std::ranges::all_of(text, [](unsigned char c) { return std::isspace(c) != 0; });
}

// A record from a remote text: the record as read (fields of the wrong kind keep their
// defaults, logged), or none (logged) when the text is not a JSON object.
template <class T>
std::optional<T> ReadRecord(std::string_view key, std::string_view text) {
    engine::json::ParseReport report;
    auto record = engine::json::Parse<T>(text, &report);
    if (!record) {
        engine::log::Warn(fmt::format("Remote value {} is not a JSON object: {}", key, text));
        return std::nullopt;
    }
    // The record is still returned in this case, so one bad field does not discard the good ones.
    if (report.wrongKindFields > 0) {
        engine::log::Warn(fmt::format(
            "Remote value {} has {} field(s) of the wrong kind, which keep their defaults: {}", key,
            report.wrongKindFields, text));
    }
    return record;
}

// -1, 0 or 1 as `a` is below, equal to or above `b`; missing parts count as 0.
int CompareVersions(const std::vector<std::int64_t>& a, const std::vector<std::int64_t>& b) {
    // Parts are compared as numbers: 1.10 is above 1.9, and 1.2 equals 1.2.0.
    const std::size_t n = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const std::int64_t x = i < a.size() ? a[i] : 0;
        const std::int64_t y = i < b.size() ? b[i] : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace

void RemoteConfigManager::AwakeInstance() {
    installed_.Reset(provider_);
}

// The callbacks of the bonus request share this flag and test it before they touch the manager,
// since a response can arrive after its destruction.
void RemoteConfigManager::DestroyInstance() {
    *alive_ = false;
    installed_.End();
}

// Takes ownership. Call it before Start, which is where the service gets its dependency check and
// configuration.
void RemoteConfigManager::SetService(std::unique_ptr<platform::RemoteConfigService> service) {
    service_ = std::move(service);
}

// Type 0 offers 100 and 150, type 1 offers 150 and 200; each amount fills the first two fields of
// its card. redeemPageData picks a group by this type, so both types must stay present.
std::string RemoteConfigManager::DefaultRedeemPageData() {
    const auto group = [](std::int32_t type, std::int32_t first, std::int32_t second) {
        return RedeemCardsData{type, {{first, first, false}, {second, second, false}}};
    };
    return engine::json::Dump(RedeemPageData{{group(0, 100, 150), group(1, 150, 200)}});
}

// Built from the struct's own initial values, so this text and the fall-back in
// shouldShowEvaluateDialog cannot drift apart.
std::string RemoteConfigManager::DefaultEvaluateBean() {
    return engine::json::Dump(EvaluateBean{});
}

std::string RemoteConfigManager::DefaultAdIntervalBean() {
    return engine::json::ToJson(AdIntervalBean{}).dump(4);
}

// A duplicate instance stops here, so it starts neither a second fetch nor a second bonus request.
// The bonus request at the end does not wait for the dependency check and is sent even without a
// service.
void RemoteConfigManager::Start() {
    if (duplicate()) {
        return;
    }
    feedbackMail_ = std::string(kFeedbackMail);
    if (service_) {
        service_->CheckAndFixDependencies([this](platform::DependencyStatus status) {
            dependencyStatus_ = static_cast<std::int32_t>(status);
            if (status == platform::DependencyStatus::Available) {
                Configure();
            } else {
                engine::log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                                   std::string(DependencyName(status)));
            }
        });
    }
    RequestBonusConfig();
}

// Runs only once the dependencies are available. The list stays in defaults_ after the service has
// received it, because Lookup searches it for keys the service cannot answer.
void RemoteConfigManager::Configure() {
    defaults_ = {
        {std::string(CONFIG_REDEEM_PAGE_LIST_DATA), DefaultRedeemPageData()},
        {std::string(CONFIG_LITTLE_CASH), "1"},
        {std::string(CONFIG_EVALUATE_VER_CTRL), DefaultEvaluateBean()},
        {std::string(kIntervalAdExperience), DefaultAdIntervalBean()},
    };
    service_->SetDefaults({defaults_.begin(), defaults_.end()});
    // Kept beside the service's defaults, not handed to it: the built-in text in force serves
    // as this key's fall-back.
    defaults_.emplace_back(std::string(CONFIG_AD_UNIT_STRATEGY), adUnitStrategy_);
    service_->Fetch(std::chrono::seconds(0),
                    [this](platform::FetchCompletion completion) { FetchComplete(completion); });
    engine::log::Info("Fetching data...");
    engine::log::Info("RemoteConfig configured and ready!");
    // Marks the setup as done, not the fetch; the end of the fetch is announced by the
    // RemoteConfigInitCompleted event.
    isFirebaseInitialized_ = true;
}

// Two results are handled separately. The completion decides whether the event is raised, while
// the service's last fetch status decides whether values are activated. A completed call with a
// Failure status therefore raises the event but activates nothing.
void RemoteConfigManager::FetchComplete(platform::FetchCompletion completion) {
    switch (completion) {
        case platform::FetchCompletion::Cancelled:
            engine::log::Info("Fetch canceled.");
            break;
        case platform::FetchCompletion::Failed:
            engine::log::Info("Fetch encountered an error.");
            break;
        case platform::FetchCompletion::Completed:
            engine::log::Info("Fetch completed successfully!");
            break;
    }
    const bool completed = completion == platform::FetchCompletion::Completed;
    const platform::FetchInfo& info = service_->Info();
    switch (info.lastFetchStatus) {
        case platform::LastFetchStatus::Pending:
            engine::log::Info("Latest Fetch call still pending.");
            break;
        case platform::LastFetchStatus::Failure:
            if (info.lastFetchFailureReason == platform::FetchFailureReason::Throttled) {
                engine::log::Info("Fetch throttled until " +
                                  engine::Clock::Instance().FormatLocal(info.throttledEndTimeMs));
            } else {
                engine::log::Info("Fetch failed for unknown reason");
            }
            break;
        case platform::LastFetchStatus::Success: {
            // Activation finishes here, before anyone hears of the fetch or reads a value.
            service_->Activate();
            engine::log::Info(fmt::format("Remote data loaded and ready (last fetch time {}).",
                                          engine::Clock::Instance().FormatLocal(info.fetchTimeMs)));
            const std::string strategy = service_->GetString(CONFIG_AD_UNIT_STRATEGY);
            engine::log::Info(fmt::format("CONFIG_AD_UNIT_STRATEGY: {}", strategy));
            // A missing or blank remote text leaves the strategy in force untouched, so a fetch
            // cannot empty it.
            if (!IsBlank(strategy)) {
                adUnitStrategy_ = strategy;
            }
            break;
        }
    }
    // Comes after activation so that handlers already read the new values. A cancelled or failed
    // fetch raises no event, so listeners must manage without it.
    if (completed) {
        RaiseInitCompleted();
    }
}

void RemoteConfigManager::RaiseInitCompleted() {
    EventManager::Instance().DispatchEvent(EventDefine::RemoteConfigInitCompleted, this);
}

// While the service is unavailable, this and the next two readers return an empty string, 0 and
// false. A caller cannot tell these from real values; Lookup can.
std::string RemoteConfigManager::GetStringValue(std::string_view key) const {
    return Available() ? service_->GetString(key) : std::string();
}

std::int64_t RemoteConfigManager::GetLongValue(std::string_view key) const {
    return Available() ? service_->GetLong(key) : 0;
}

bool RemoteConfigManager::GetBoolValue(std::string_view key) const {
    return Available() && service_->GetBool(key);
}

// Searches in order: the strategy text in force, the service's value, then the built-in defaults.
// Unlike the plain readers it works before the service is available and reports where the value
// came from.
std::optional<platform::RemoteValue> RemoteConfigManager::Lookup(std::string_view key) const {
    if (key == CONFIG_AD_UNIT_STRATEGY) {
        // The text in force: a fetched one only when it replaced the built-in text.
        if (Available()) {
            platform::RemoteValue value = service_->GetValue(key);
            // A blank fetched strategy never replaced the text in force, so it fails this
            // comparison and the text in force is reported as a default.
            if (value.source != platform::ValueSource::Static && value.text == adUnitStrategy_) {
                return value;
            }
        }
        return platform::RemoteValue{adUnitStrategy_, platform::ValueSource::Default};
    }
    if (Available()) {
        platform::RemoteValue value = service_->GetValue(key);
        // A Static value is treated as no value, which lets the search go on to defaults_.
        if (value.source != platform::ValueSource::Static) {
            return value;
        }
    }
    for (const auto& [name, text] : defaults_) {
        if (name == key) {
            return platform::RemoteValue{text, platform::ValueSource::Default};
        }
    }
    return std::nullopt;
}

// None means the service is unavailable. Text that is not a JSON object gives a record of defaults
// instead, so callers can tell the two cases apart.
std::optional<AdIntervalBean> RemoteConfigManager::adIntervalData() const {
    if (!Available()) {
        return std::nullopt;
    }
    if (auto record = ReadRecord<AdIntervalBean>(kIntervalAdExperience,
                                                 service_->GetString(kIntervalAdExperience))) {
        return record;
    }
    return AdIntervalBean{};
}

// True while the app is older than the remote v_android, which may be a dotted version string or a
// whole number. App 1.2.0 against "1.10" gives true, since 2 is below 10; app version 50 against
// 50 gives false.
bool RemoteConfigManager::shouldShowEvaluateDialog() const {
    if (!Available()) {
        return false;
    }
    const std::string text = service_->GetString(CONFIG_EVALUATE_VER_CTRL);
    // Parsed as raw JSON rather than through ReadRecord, because v_android may be text while the
    // record's field is a number.
    const auto gate = engine::json::ParseJson(text);
    const engine::json::Json* android = nullptr;
    if (gate && gate->is_object()) {
        if (const auto it = gate->find("v_android"); it != gate->end()) {
            android = &*it;
        }
    }
    if (android != nullptr && android->is_string()) {
        const auto threshold = VersionParts(android->get<std::string>());
        const auto app = VersionParts(AppVersionName());
        // If either version cannot be split into numbers, the string is given up and the default
        // gate below decides.
        if (threshold && app) {
            return CompareVersions(*app, *threshold) < 0;
        }
    }
    std::int32_t threshold = EvaluateBean{}.v_android;
    if (android != nullptr && android->is_number_integer()) {
        threshold = android->get<std::int32_t>();
    } else {
        engine::log::Warn(
            fmt::format("Remote value {} has no readable v_android; the default gate applies: {}",
                        CONFIG_EVALUATE_VER_CTRL, text));
    }
    return AppUtility::GetAppVersion() < threshold;
}

// Picks the card group for the player's bonus variant: type 1 for either Exp2 value, otherwise
// type 0. The first group of that type wins, and none is returned when the page has no such group
// or the service is unavailable.
std::optional<RedeemCardsData> RemoteConfigManager::redeemPageData() const {
    if (!Available()) {
        return std::nullopt;
    }
    auto page = ReadRecord<RedeemPageData>(CONFIG_REDEEM_PAGE_LIST_DATA,
                                           service_->GetString(CONFIG_REDEEM_PAGE_LIST_DATA));
    if (!page) {
        // Unreadable remote text falls back to the built-in page, which the loop below relies on
        // when it dereferences `page`.
        page = engine::json::Parse<RedeemPageData>(DefaultRedeemPageData());
    }
    // For an organic player this call also writes a preference, although the method is const.
    const auto dog = ABTestManager::GetBonusDogType();
    const std::int32_t wanted =
        dog == ABTestManager::BonusDogType::Exp2_1 || dog == ABTestManager::BonusDogType::Exp2_2
            ? 1
            : 0;
    for (const RedeemCardsData& group : page->data) {
        if (group.type == wanted) {
            return group;
        }
    }
    return std::nullopt;
}

// XtraConfigResult is raised after a good response, a refused one and a network error alike, so a
// listener is not left waiting. It tells that the request ended, not that it succeeded; without
// usable data the earlier bonus values stay.
void RemoteConfigManager::RequestBonusConfig() {
    NetManager::Post<BonusConfigInfoData>(std::string(kBonusConfigPath), NetRequest{})
        .Then([this, alive = alive_](const NetResponse<BonusConfigInfoData>& response) {
            if (!*alive) {
                return;
            }
            engine::log::Info(response.ToString());
            if (response.IsSucceedAndDataNotNull()) {
                // The values are stored and passed on before the event below, so its handlers see
                // the new ones.
                fortuneBonusValue_ = engine::format::Fixed2(response.data->bonus_cash);
                bonusConfig_ = *response.data;
                Service<FortuneCreature>::Get().SetBonusConfig(
                    fortuneBonusValue_, response.data->bonus_value, response.data->bonus_cash,
                    response.data->user_amount);
            }
            EventManager::Instance().DispatchEvent(EventDefine::XtraConfigResult, this);
        })
        .Catch([this, alive = alive_](const NetError&) {
            if (*alive) {
                EventManager::Instance().DispatchEvent(EventDefine::XtraConfigResult, this);
            }
        });
}

// Splits a dotted version into numbers: "1.20.3" gives 1, 20 and 3. The whole text is refused if
// one part is empty, negative, too large or has other characters, as in "1..2", "1." or "1.2b".
std::optional<std::vector<std::int64_t>> RemoteConfigManager::VersionParts(std::string_view text) {
    std::vector<std::int64_t> parts;
    while (true) {
        const std::size_t dot = text.find('.');
        // For the last part `dot` is npos, and substr then takes all the remaining text.
        const std::string_view part = text.substr(0, dot);
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
        if (part.empty() || error != std::errc{} || end != part.data() + part.size() || value < 0) {
            return std::nullopt;
        }
        parts.push_back(value);
        if (dot == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(dot + 1);
    }
}

}  // namespace wumble
