/*
 * Keeps the end times of the current city's timed boosts, in memory and as date-time text in the
 * preference store, and drives labels, icons and the merge button from them. Nothing is counted
 * down: a boost is on while its end time lies after the clock. Awake loads the times, and Update
 * does nothing until Start has run. A city change loads the other city's times, and the ad events
 * move the end times so that an ad uses up no boost time.
 */
#include "game/economy/buff_manager.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/clock.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "game/board/city_manager.hpp"
#include "game/core/event_define.hpp"
#include "game/core/saturating.hpp"
#include "game/core/time_utils.hpp"
#include "game/economy/double_income.hpp"
#include "game/economy/new_buff_manager.hpp"
#include "game/save/pref_keys.hpp"

namespace wumble {

namespace {

// Key() indexes this by Kind, so the entries must stand in the order of the enumerators.
constexpr std::array<std::string_view, BuffManager::kKinds> kKeys = {
    prefkeys::DOUBLE_TIME_TO, prefkeys::BETTER_BOX_TIME_TO, prefkeys::FASTER_GET_BOX_TIME_TO,
    prefkeys::AUTO_MERGE_TIME_TO};

std::int64_t Now() {
    return engine::Clock::Instance().NowUtcMilliseconds();
}

// Milliseconds of `seconds`, 0 for NaN or less, saturating for absurd amounts.
std::int64_t Milliseconds(double seconds) {
    // Written as a negation because every comparison with NaN is false, so NaN ends up here as
    // well.
    if (!(seconds > 0.0)) {
        return 0;
    }
    return SaturatingToInt64(seconds * 1000.0);
}

// Writes `utcMs` as local date-time text under `key` and answers the instant the text reads back
// to, so that memory and store agree after a restart.
std::int64_t Store(const std::string& key, std::int64_t utcMs) {
    const engine::Clock& clock = engine::Clock::Instance();
    const std::string text = clock.FormatLocal(utcMs);
    engine::Prefs().SetString(key, text);
    // If the text cannot be read back, the exact instant is kept for this run.
    return clock.ParseLocal(text).value_or(utcMs);
}

// The stored end time under `key`: an absent key is written as now; an unreadable text is logged
// and counts as absent.
std::int64_t Read(const std::string& key) {
    engine::PrefStore& store = engine::Prefs();
    if (!store.HasKey(key)) {
        return Store(key, Now());
    }
    const std::string text = store.GetString(key);
    if (const auto end = engine::Clock::Instance().ParseLocal(text)) {
        return *end;
    }
    engine::log::Warn("BuffManager: unreadable end time \"" + text + "\" under " + key +
                      ", counted as ended");
    // Overwrites the unreadable text, so the next load finds a valid time and does not warn again.
    return Store(key, Now());
}

}  // namespace

// The city's name is appended to the kind's key, so each city has end times of its own.
std::string BuffManager::Key(Kind kind, std::string_view city) {
    std::string key(kKeys[static_cast<std::size_t>(kind)]);
    key.append(city);
    return key;
}

void BuffManager::Awake() {
    Instance = this;
    installed_.Reset(provider_);
    auto& bus = EventManager::Instance();
    connections_.push_back(bus.Connect(EventDefine::CityChange,
                                       EventHandler::Bind<&BuffManager::OnCityChange>(*this)));
    connections_.push_back(
        bus.Connect(EventDefine::ADShow, EventHandler::Bind<&BuffManager::OnAdShow>(*this)));
    connections_.push_back(
        bus.Connect(EventDefine::ADClose, EventHandler::Bind<&BuffManager::OnAdClose>(*this)));
    LoadCity();
}

void BuffManager::Start() {
    started_ = true;
    if (!HasDoubleIncome()) {
        ShowSeconds(doubleTimeText.get(), 0, true, doubleShown_);
    }
    ApplyAutoMergeRule();
}

void BuffManager::OnDestroy() {
    connections_.clear();
    installed_.End();
    // A later manager's Awake may already have replaced Instance; that one must stay.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void BuffManager::LoadCity() {
    // Set before the keys are built from it. SetEnd uses the same name, so a change is stored
    // under the city whose times are in memory.
    currentCityName_ = BoardCity().currentCityName();
    for (std::size_t i = 0; i < kKinds; ++i) {
        endTimes_[i] = Read(Key(static_cast<Kind>(i), currentCityName_));
    }
}

bool BuffManager::Active(Kind kind) const {
    return End(kind) > Now();
}

std::int64_t BuffManager::SecondsLeft(Kind kind) const {
    const std::int64_t left = End(kind) - Now();
    // Rounds up, so 0 appears only once the boost is over, in agreement with Active: 1500 ms left
    // gives 2, 1 ms gives 1.
    return left > 0 ? left / 1000 + (left % 1000 != 0 ? 1 : 0) : 0;
}

void BuffManager::SetEnd(Kind kind, std::int64_t utcMs) {
    endTimes_[static_cast<std::size_t>(kind)] = Store(Key(kind, currentCityName_), utcMs);
}

void BuffManager::AddTime(Kind kind, double seconds) {
    // Adds to the time still left, or starts from now when the boost is over: 60 s added to 30 s
    // left gives 90 s, added to a boost that ended an hour ago 60 s.
    const std::int64_t from = std::max(End(kind), Now());
    SetEnd(kind, SaturatingAdd(from, Milliseconds(seconds)));
}

void BuffManager::AddDoubleIncomeTime(std::int32_t seconds) {
    AddTime(Kind::DoubleIncome, seconds);
}

void BuffManager::AddBetterBoxTime(std::int32_t seconds) {
    AddTime(Kind::BetterBox, seconds);
}

void BuffManager::AddFasterBoxTime(std::int32_t seconds) {
    AddTime(Kind::FasterBox, seconds);
}

void BuffManager::AddAutoMergeTime(float second) {
    AddTime(Kind::AutoMerge, second);
    SetAutoMergeEnable(false);
}

// An end time equal to now already counts as over, since Active asks for a later one. Only the
// loaded city's boosts are ended.
void BuffManager::ResetBuffWhenRebuild() {
    const std::int64_t now = Now();
    for (std::size_t i = 0; i < kKinds; ++i) {
        SetEnd(static_cast<Kind>(i), now);
    }
}

void BuffManager::SetAutoMergeEnable(bool enable) {
    if (engine::Button* button = autoMergeButton.get()) {
        button->interactable(enable);
    }
}

// Handles only the running boost; hiding the label and enabling the button again is left to
// Update. Setting autoMergeShown_ tells Update that the switch to the shown state is done.
void BuffManager::ApplyAutoMergeRule() {
    if (!HasAutoMergeBuff()) {
        return;
    }
    if (engine::Text* label = autoMergeTimeText.get()) {
        label->gameObject().SetActive(true);
    }
    autoMergeShown_ = true;
    SetAutoMergeEnable(false);
}

// `shown` is the caller's memory of what this label displays, so the text is rewritten only when
// the second changes. At zero the label is either emptied or given the formatted zero, depending
// on `clearAtZero`.
void BuffManager::ShowSeconds(engine::Text* text, std::int64_t seconds, bool clearAtZero,
                              std::int64_t& shown) {
    if (text == nullptr || seconds == shown) {
        return;
    }
    shown = seconds;
    if (seconds <= 0 && clearAtZero) {
        text->text({});
        return;
    }
    text->text(MTimeUtil::FormatTwoWithoutUnit(seconds));
}

void BuffManager::Update() {
    if (!started_) {
        return;
    }
    // Double income ends at its end time whatever its tip shows.
    const std::int64_t doubleLeft = SecondsLeft(Kind::DoubleIncome);
    if (doubleLeft <= 0) {
        ShowSeconds(doubleTimeText.get(), 0, true, doubleShown_);
        if (engine::GameObject* tip = doubleTip.get()) {
            tip->SetActive(true);
        }
        // The event is sent only when the flag flips, not each frame, and after the flag is set,
        // so that handlers read the new state.
        if (DoubleIncome::IsDoubleCoin) {
            DoubleIncome::IsDoubleCoin = false;
            EventManager::Instance().DispatchEvent(EventDefine::IncreaseChange, this, nullptr);
        }
    } else {
        ShowSeconds(doubleTimeText.get(), doubleLeft, true, doubleShown_);
        if (engine::GameObject* tip = doubleTip.get()) {
            tip->SetActive(false);
        }
        if (!DoubleIncome::IsDoubleCoin) {
            DoubleIncome::IsDoubleCoin = true;
            EventManager::Instance().DispatchEvent(EventDefine::IncreaseChange, this, nullptr);
        }
    }

    const auto showIcon = [this](Kind kind, engine::GameObject* icon, engine::Text* text,
                                 std::int64_t& shown) {
        const std::int64_t left = SecondsLeft(kind);
        if (icon != nullptr) {
            icon->SetActive(left > 0);
        }
        // At zero the label keeps its last text; only the icon is switched off.
        if (left > 0) {
            ShowSeconds(text, left, false, shown);
        }
    };
    showIcon(Kind::BetterBox, betterBoxIcon.get(), betterBoxTimeText.get(), betterShown_);
    showIcon(Kind::FasterBox, fasterBoxIcon.get(), fasterBoxTimeText.get(), fasterShown_);

    const std::int64_t mergeLeft = SecondsLeft(Kind::AutoMerge);
    engine::Text* mergeLabel = autoMergeTimeText.get();
    if (mergeLeft > 0) {
        if (!autoMergeShown_) {
            autoMergeShown_ = true;
            if (mergeLabel != nullptr) {
                mergeLabel->gameObject().SetActive(true);
            }
            SetAutoMergeEnable(false);
        }
        // The branch after this one also runs for a label that is active although no boost was
        // shown, such as one active from the start. It hides the label, so its condition is false
        // on the next frame.
        ShowSeconds(mergeLabel, mergeLeft, false, autoMergeShownSeconds_);
    } else if (autoMergeShown_ ||
               (mergeLabel != nullptr && mergeLabel->gameObject().activeSelf())) {
        autoMergeShown_ = false;
        // Forgets the last number, so a new boost's first second is written even if it is the
        // same.
        autoMergeShownSeconds_ = -1;
        if (mergeLabel != nullptr) {
            mergeLabel->gameObject().SetActive(false);
        }
        SetAutoMergeEnable(true);
    }
}

void BuffManager::OnCityChange(void* /*sender*/, const EventArgs* /*args*/) {
    LoadCity();
    ApplyAutoMergeRule();
}

// Notes the signed time left when an ad opens; a boost that ended 5 s ago gives -5.0. OnAdClose
// counts the same distance from the closing time, so 90 s left before a 30 s ad are still 90 s
// after it.
void BuffManager::OnAdShow(void* /*sender*/, const EventArgs* /*args*/) {
    const std::int64_t now = Now();
    for (std::size_t i = 0; i < kKinds; ++i) {
        remainTimes_[i] = static_cast<double>(endTimes_[i] - now) / 1000.0;
    }
}

void BuffManager::OnAdClose(void* /*sender*/, const EventArgs* /*args*/) {
    const std::int64_t now = Now();
    for (std::size_t i = 0; i < kKinds; ++i) {
        const double remain = remainTimes_[i];
        // Milliseconds answers 0 for negative amounts, so the sign is taken off and put back; an
        // ended boost stays ended.
        const std::int64_t shift = remain >= 0.0 ? Milliseconds(remain) : -Milliseconds(-remain);
        SetEnd(static_cast<Kind>(i), SaturatingAdd(now, shift));
    }
}

// Answers from the permanent boosts; the timed end times play no part in this sum.
float BuffManager::Provider::GetBuffbyType(std::int32_t type) {
    return NewBuffManager::Instance().GetBuffbyType(type);
}

}  // namespace wumble
