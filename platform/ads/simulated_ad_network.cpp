/*
 * Simulates an ad SDK on the game's clock. Load, Show and Close change state at once but only
 * queue their callbacks through Deliver; Update runs those whose time has come. A unit becomes
 * ready when its load is delivered, Show moves it into showing_, Update marks the countdown
 * finished, and Close clears showing_. Update must therefore keep running for loads to settle,
 * rewards to be granted and ads to become closable. Scripted outcomes take precedence over the
 * fill rate and the default reward.
 */
#include "platform/ads/simulated_ad_network.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"

namespace platform {

namespace {

// A settings file is a few lines; anything larger is not one.
constexpr std::size_t kMaxSettingsFileBytes = 64u * 1024u;

// Serves both directions, OutcomeName and ParseOutcome, so a new outcome needs its row here to be
// printed and parsed.
constexpr std::array<std::pair<AdOutcome, std::string_view>, 5> kOutcomeNames = {{
    {AdOutcome::reward, "reward"},
    {AdOutcome::noreward, "noreward"},
    {AdOutcome::nofill, "nofill"},
    {AdOutcome::fail, "fail"},
    {AdOutcome::click, "click"},
}};

double Now() {
    return engine::Time::Instance().time();
}

// Reads a number member within [low, high] into `value`; any other value is logged and ignored.
void ReadNumber(const nlohmann::json& document, const char* name, double low, double high,
                double& value, const std::filesystem::path& file) {
    const auto it = document.find(name);
    if (it == document.end()) {
        return;
    }
    // The type test comes first because get<double> throws on a value that is not a number. Both
    // bounds are accepted: a fill_rate of 1.0 is taken, 1.5 is logged and leaves the value as it
    // was.
    if (!it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() < low ||
        it->get<double>() > high) {
        engine::log::Warn("ad settings " + file.string() + ": \"" + name +
                          "\" is not a number from " + std::to_string(low) + " to " +
                          std::to_string(high) + "; it stays " + std::to_string(value));
        return;
    }
    value = it->get<double>();
}

}  // namespace

SimulatedAdSettings ReadSimulatedAdSettings(const std::filesystem::path& file) {
    SimulatedAdSettings settings;
    const engine::paths::FileRead read =
        engine::paths::ReadRegularFile(file, kMaxSettingsFileBytes);
    if (read.status == engine::paths::FileRead::Status::Missing) {
        return settings;
    }
    if (read.status != engine::paths::FileRead::Status::Read) {
        engine::log::Warn("ad settings: " + read.error + "; the defaults stay");
        return settings;
    }
    // With exceptions turned off, malformed text yields a discarded value, which the next test
    // catches together with valid JSON that is not an object, such as a list.
    const nlohmann::json document = nlohmann::json::parse(read.text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        engine::log::Warn("ad settings " + file.string() +
                          " cannot be read as a JSON object; the defaults stay");
        return settings;
    }
    if (const auto key = document.find("sdk_key"); key != document.end()) {
        if (key->is_string()) {
            settings.sdkKey = key->get<std::string>();
        } else {
            // The message names the member but leaves out its content, since the key must not
            // reach the log.
            engine::log::Warn("ad settings " + file.string() + ": \"sdk_key\" is not a text");
        }
    }
    ReadNumber(document, "fill_rate", 0.0, 1.0, settings.fillRate, file);
    ReadNumber(document, "load_seconds", 0.0, 60.0, settings.loadSeconds, file);
    return settings;
}

std::string_view OutcomeName(AdOutcome outcome) {
    for (const auto& [value, name] : kOutcomeNames) {
        if (value == outcome) {
            return name;
        }
    }
    // Reached only by a value that has no row in the table.
    return "reward";
}

std::optional<AdOutcome> ParseOutcome(std::string_view name) {
    for (const auto& [value, text] : kOutcomeNames) {
        if (text == name) {
            return value;
        }
    }
    return std::nullopt;
}

SimulatedAdNetwork::SimulatedAdNetwork(SimulatedAdSettings settings)
    : settings_(std::move(settings)) {
    // Both lists are emptied without giving up their storage, so frames with few callbacks reuse
    // this space.
    pending_.reserve(16);
    due_.reserve(16);
}

void SimulatedAdNetwork::SetSdkKey(std::string key) {
    sdkKey_ = std::move(key);
}

void SimulatedAdNetwork::InitializeSdk(std::function<void()> initialized) {
    // Queued rather than called here, so the game's handler runs from a later Update and not
    // inside its own InitializeSdk call.
    Deliver(Now(), [initialized = std::move(initialized)] {
        if (initialized) {
            initialized();
        }
    });
}

void SimulatedAdNetwork::SetCallbacks(AdFormat format, AdCallbacks callbacks) {
    (format == AdFormat::Rewarded ? rewarded_ : interstitial_) = std::move(callbacks);
}

bool SimulatedAdNetwork::IsReady(AdFormat format, std::string_view unit) {
    const auto it = std::find_if(units_.begin(), units_.end(),
                                 [&](const Unit& u) { return u.format == format && u.id == unit; });
    return it != units_.end() && it->loaded;
}

void SimulatedAdNetwork::Load(AdFormat format, std::string_view unit) {
    Unit& u = UnitOf(format, unit);
    // Covers duplicates: a second load while one is in flight or ready neither queues an answer
    // nor uses up a scripted outcome.
    if (u.loaded || u.loading) {
        return;
    }
    u.loading = true;
    // The result is settled now and only reported later. A scripted nofill wins over any fill
    // rate. A rate of 1 fills without drawing from the random source; at 0.25, a draw of 0.1 fills
    // and 0.6 does not.
    const bool filled =
        TakeScripted(true) != AdOutcome::nofill &&
        (settings_.fillRate >= 1.0 ||
         static_cast<double>(engine::Random::Instance().Value()) < settings_.fillRate);
    Deliver(Now() + settings_.loadSeconds,
            [this, format, filled, id = std::string(unit), info = InfoOf(format, unit, {})] {
                // The unit is looked up again by id because units_ may have grown since the load,
                // which would leave an old reference dangling. The flags are updated before the
                // callback, so a handler for a failed load can call Load again at once.
                Unit& loading = UnitOf(format, id);
                loading.loading = false;
                loading.loaded = filled;
                const AdCallbacks& callbacks = CallbacksOf(format);
                if (filled) {
                    if (callbacks.loaded) {
                        callbacks.loaded(id, info);
                    }
                } else if (callbacks.loadFailed) {
                    callbacks.loadFailed(id, AdError{kNoFillCode, "No fill"});
                }
            });
}

void SimulatedAdNetwork::Show(AdFormat format, std::string_view unit, std::string_view placement) {
    Unit& u = UnitOf(format, unit);
    // Refusing here leaves the requested unit loaded and the script untouched, so the same ad can
    // be shown after the current one closes.
    if (showing_) {
        FailDisplay(format, unit, placement, kDisplayFailedCode, "Another ad is showing");
        return;
    }
    if (!u.loaded) {
        FailDisplay(format, unit, placement, kNotReadyCode, "Ad not ready");
        return;
    }
    // The ad is used up before the outcome is known, so a scripted fail costs it too and the unit
    // must be loaded again.
    u.loaded = false;
    const AdOutcome outcome = TakeScripted(false).value_or(AdOutcome::reward);
    if (outcome == AdOutcome::fail) {
        FailDisplay(format, unit, placement, kDisplayFailedCode, "Ad failed to display");
        return;
    }
    const double now = Now();
    // The ad counts as showing from this moment, before its displayed callback runs. Started at
    // 10.0 with adSeconds 5, it ends at 15.0.
    showing_ = Playing{
        format, std::string(unit), std::string(placement), now + settings_.adSeconds, outcome,
        false};
    const AdInfo info = InfoOf(format, unit, placement);
    Deliver(now, [this, format, info] {
        const AdCallbacks& callbacks = CallbacksOf(format);
        if (callbacks.displayed) {
            callbacks.displayed(info.adUnitIdentifier, info);
        }
    });
    // Queued after displayed with the same due time; Update keeps queue order, so the click is
    // reported second.
    if (outcome == AdOutcome::click) {
        Deliver(now, [this, format, info] {
            const AdCallbacks& callbacks = CallbacksOf(format);
            if (callbacks.clicked) {
                callbacks.clicked(info.adUnitIdentifier, info);
            }
        });
    }
}

void SimulatedAdNetwork::Update() {
    const double now = Now();
    // countdownDone makes this step run once per ad. The reward is queued as due now, so the
    // delivery pass below runs it in this same Update, before Close can queue hidden.
    if (showing_ && !showing_->countdownDone && now >= showing_->endsAt) {
        showing_->countdownDone = true;
        if (showing_->format == AdFormat::Rewarded && showing_->outcome != AdOutcome::noreward) {
            Deliver(now,
                    [this, info = InfoOf(showing_->format, showing_->unit, showing_->placement)] {
                        if (rewarded_.rewarded) {
                            rewarded_.rewarded(info.adUnitIdentifier, info);
                        }
                    });
        }
    }
    // Leaves early when nothing is due, which spares idle frames the partition and the temporary
    // buffer it may allocate.
    if (pending_.empty() || std::none_of(pending_.begin(), pending_.end(),
                                         [now](const Delivery& d) { return d.due <= now; })) {
        return;
    }
    // The due ones leave the list before any runs, so a callback may load or show again.
    due_.clear();
    // Stability matters: due callbacks run in the order they were queued, not by due time. With
    // entries due at 10.5 and then 10.2, an Update at 11.0 runs the 10.5 one first. Whatever a
    // callback queues goes to pending_ and waits for the next Update, even if due at once.
    auto keep = std::stable_partition(pending_.begin(), pending_.end(),
                                      [now](const Delivery& d) { return d.due > now; });
    std::move(keep, pending_.end(), std::back_inserter(due_));
    pending_.erase(keep, pending_.end());
    for (Delivery& delivery : due_) {
        delivery.call();
    }
    due_.clear();
}

std::optional<SimulatedAdNetwork::Showing> SimulatedAdNetwork::showing() const {
    if (!showing_) {
        return std::nullopt;
    }
    return Showing{showing_->format, showing_->unit, showing_->placement, remaining()};
}

double SimulatedAdNetwork::remaining() const {
    if (!showing_ || showing_->countdownDone) {
        return 0.0;
    }
    // Clamped because the end time can pass before Update notices. In that gap this gives 0 while
    // Close still refuses, as Close goes by countdownDone.
    return std::max(0.0, showing_->endsAt - Now());
}

bool SimulatedAdNetwork::anyLoaded(AdFormat format) const {
    return std::any_of(units_.begin(), units_.end(),
                       [format](const Unit& u) { return u.format == format && u.loaded; });
}

bool SimulatedAdNetwork::Skip() {
    if (!showing_) {
        return false;
    }
    // Only moves the end time forward to now; the next Update finishes the countdown by its usual
    // path, reward included. Taking the minimum leaves an end already past unchanged.
    showing_->endsAt = std::min(showing_->endsAt, Now());
    return true;
}

bool SimulatedAdNetwork::Close() {
    if (!showing_ || !showing_->countdownDone) {
        return false;
    }
    const AdFormat format = showing_->format;
    // Copied before the reset below, which destroys the unit and placement it is built from.
    const AdInfo info = InfoOf(format, showing_->unit, showing_->placement);
    // Cleared before hidden is delivered, so that handler can show another ad without being
    // refused.
    showing_.reset();
    const double now = Now();
    Deliver(now, [this, format, info] {
        const AdCallbacks& callbacks = CallbacksOf(format);
        if (callbacks.hidden) {
            callbacks.hidden(info.adUnitIdentifier, info);
        }
    });
    // Revenue is reported for every closed ad, whether or not a reward was granted, and follows
    // hidden.
    Deliver(now, [this, format, info] {
        const AdCallbacks& callbacks = CallbacksOf(format);
        if (callbacks.revenuePaid) {
            callbacks.revenuePaid(info.adUnitIdentifier, info);
        }
    });
    return true;
}

SimulatedAdNetwork::Unit& SimulatedAdNetwork::UnitOf(AdFormat format, std::string_view id) {
    const auto it = std::find_if(units_.begin(), units_.end(),
                                 [&](const Unit& u) { return u.format == format && u.id == id; });
    if (it != units_.end()) {
        return *it;
    }
    // Units are added on first mention and stay. Adding one may move the others, so a returned
    // reference must not be held across another call with a new unit.
    return units_.emplace_back(Unit{format, std::string(id)});
}

const AdCallbacks& SimulatedAdNetwork::CallbacksOf(AdFormat format) const {
    return format == AdFormat::Rewarded ? rewarded_ : interstitial_;
}

AdInfo SimulatedAdNetwork::InfoOf(AdFormat format, std::string_view unit,
                                  std::string_view placement) const {
    return AdInfo{
        std::string(unit), settings_.networkName, std::string(placement),
        format == AdFormat::Rewarded ? settings_.rewardedRevenue : settings_.interstitialRevenue};
}

std::optional<AdOutcome> SimulatedAdNetwork::TakeScripted(bool forLoad) {
    const auto it = std::find_if(script_.begin(), script_.end(), [forLoad](AdOutcome o) {
        // One comparison splits the script in two: loads match nofill, shows match everything
        // else. From reward, nofill, click, a load takes nofill and leaves reward, click for the
        // next two shows.
        return (o == AdOutcome::nofill) == forLoad;
    });
    if (it == script_.end()) {
        return std::nullopt;
    }
    const AdOutcome outcome = *it;
    script_.erase(it);
    return outcome;
}

void SimulatedAdNetwork::Deliver(double due, std::function<void()> call) {
    pending_.push_back(Delivery{due, std::move(call)});
}

void SimulatedAdNetwork::FailDisplay(AdFormat format, std::string_view unit,
                                     std::string_view placement, std::int32_t code,
                                     std::string message) {
    // The info and error are captured by value, since the caller's views may be gone when Update
    // delivers them.
    Deliver(Now(), [this, format, info = InfoOf(format, unit, placement),
                    error = AdError{code, std::move(message)}] {
        const AdCallbacks& callbacks = CallbacksOf(format);
        if (callbacks.displayFailed) {
            callbacks.displayFailed(info.adUnitIdentifier, error, info);
        }
    });
}

}  // namespace platform
