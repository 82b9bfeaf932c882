/*
 * Gives out a timed boost per tap on the TV and remembers, per city, the date and the number of
 * boosts given. DayCheck compares the stored date with today and resets the count; it runs at the
 * start, on a city change and before each reward, so GetBuffAward picks from a current count. The
 * icon's jump and the bubble are decoration around this: Update times the jumps, and a tap ends
 * both before the reward is given.
 */
#include "game/economy/tv_ad.hpp"

#include "engine/core/clock.hpp"
#include "engine/core/time.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/ui_tween.hpp"
#include "game/board/auto_merge.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/merge_house.hpp"
#include "game/core/event_define.hpp"
#include "game/economy/boost_panels.hpp"
#include "game/economy/buff_manager.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/experiments.hpp"
#include "game/services/service.hpp"

namespace wumble {

namespace {

// Appends the current city's name to the key, so the same call reads another entry as soon as the
// city changes. Keys must therefore be built at the moment of use and not kept across a city
// change.
std::string CityKey(std::string_view key) {
    std::string full(key);
    full.append(BoardCity().currentCityName());
    return full;
}

// The player's local date, not the UTC one, so the count starts again at local midnight. It is
// compared for equality alone; a clock set back also counts as a new day.
std::string Today() {
    const engine::Clock& clock = engine::Clock::Instance();
    return clock.FormatLocalDate(clock.NowUtcMilliseconds());
}

}  // namespace

void TvAd::Start() {
    shown_ = Service<Experiments>::Get().HasHomeAd();
    gameObject().SetActive(shown_);
    // With the home ad off, no event is connected and no day entry is written.
    if (!shown_) {
        return;
    }
    auto& bus = EventManager::Instance();
    connections_.push_back(
        bus.Connect(EventDefine::MergeDiscover, EventHandler::Bind<&TvAd::OnDiscover>(*this)));
    connections_.push_back(
        bus.Connect(EventDefine::CityChange, EventHandler::Bind<&TvAd::OnCityChange>(*this)));
    if (engine::GameObject* icon = tvIcon.get()) {
        // The rest height has to be taken before the first Jump, which moves the icon and uses
        // this value as its base.
        tvIconLocalY = icon->transform().anchoredPosition().y;
    }
    DayCheck();
    Jump();
}

void TvAd::OnDestroy() {
    connections_.clear();
    StopJump();
}

std::int32_t TvAd::count() const {
    return engine::Prefs().GetInt(CityKey(prefkeys::TV_AD_COUNT_TODATE), 0);
}

void TvAd::DayCheck() {
    const std::string dateKey = CityKey(prefkeys::TV_AD_DATE);
    const std::string today = Today();
    engine::PrefStore& store = engine::Prefs();
    if (!store.HasKey(dateKey)) {
        // In the first city a missing date means a first visit: the bubble stays for 20 seconds,
        // and the count needs no reset because count() reads a missing entry as 0. Another city
        // without a date falls through to the ordinary new-day path with its 10 second bubble.
        if (BoardCity().currentCityName() == CityManager::kCityNames[0]) {
            store.SetString(dateKey, today);
            ShowBubble(kFirstBubbleSeconds);
            return;
        }
    } else if (store.GetString(dateKey) == today) {
        return;
    }
    store.SetInt(CityKey(prefkeys::TV_AD_COUNT_TODATE), 0);
    store.SetString(dateKey, today);
    ShowBubble(kDayBubbleSeconds);
}

void TvAd::ShowBubble(float seconds) {
    // A timer still running from an earlier bubble would hide the new one too soon.
    StopRoutine(bubble_);
    if (engine::GameObject* bubble = tvbubble.get()) {
        bubble->SetActive(true);
    }
    bubble_ = StartRoutine(BubbleTimer(seconds));
}

engine::Routine TvAd::BubbleTimer(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    if (engine::GameObject* bubble = tvbubble.get()) {
        bubble->SetActive(false);
    }
}

void TvAd::HideBubble() {
    StopRoutine(bubble_);
    bubble_ = {};
    if (engine::GameObject* bubble = tvbubble.get()) {
        bubble->SetActive(false);
    }
}

// Plays two hops: four Yoyo legs of 0.35 s go up, down, up, down, 1.4 s in all, and an even number
// of legs ends where it began. The scale runs with the same legs, so the icon is stretched at the
// top and back to its old shape on landing.
void TvAd::Jump() {
    engine::GameObject* icon = tvIcon.get();
    if (icon == nullptr) {
        return;
    }
    StopJump();
    engine::TweenManager& tweens = BoardTweens(gameObject());
    engine::RectTransform& t = icon->transform();
    const engine::Vec2 rest{t.anchoredPosition().x, tvIconLocalY};
    // Design coordinates grow downwards: up by the jump's height.
    jump_.push_back(engine::DOAnchorPos(tweens, t, {rest.x, tvIconLocalY - kJumpHeight}, kJumpLeg)
                        .SetEase(engine::Ease::OutQuad)
                        .SetLoops(4, engine::LoopType::Yoyo));
    jump_.push_back(engine::DOScale(tweens, t, engine::Vec2{0.97f, 1.03f}, kJumpLeg)
                        .SetLoops(4, engine::LoopType::Yoyo));
}

void TvAd::StopJump() {
    for (engine::TweenHandle& tween : jump_) {
        tween.Kill();
    }
    jump_.clear();
}

void TvAd::Update() {
    const BuffManager* boosts = BuffManager::Instance;
    const bool boostRuns =
        boosts != nullptr &&
        (boosts->HasBetterBoxBuff() || boosts->HasFasterBoxBuff() || boosts->HasAutoMergeBuff());
    if (boostRuns) {
        // Holding the timer at zero gives a full 20 seconds of quiet after the last boost ends.
        tvJumpTimer = 0.0f;
        return;
    }
    tvJumpTimer += engine::Time::Instance().deltaTime();
    if (tvJumpTimer > kJumpPause) {
        tvJumpTimer = 0.0f;
        Jump();
    }
}

void TvAd::OnTVClick() {
    // The jump's tweens must be gone before the settling ones start, or both would drive the same
    // position and scale. The settling tweens go into jump_ too, so the next Jump or OnDestroy can
    // kill them.
    StopJump();
    if (engine::GameObject* icon = tvIcon.get()) {
        engine::TweenManager& tweens = BoardTweens(gameObject());
        engine::RectTransform& t = icon->transform();
        jump_.push_back(
            engine::DOAnchorPos(tweens, t, {t.anchoredPosition().x, tvIconLocalY}, kSettleSeconds)
                .SetEase(engine::Ease::OutQuad));
        jump_.push_back(
            engine::DOScale(tweens, t, 1.0f, kSettleSeconds).SetEase(engine::Ease::OutQuad));
    }
    HideBubble();
    GetBuffAward();
}

void TvAd::OnBubbleClick() {
    OnTVClick();
}

void TvAd::GetBuffAward() {
    // Must come before count() is read: if midnight passed with the game open, this tap belongs to
    // the new day and starts from 0.
    DayCheck();
    BuffManager* boosts = BuffManager::Instance;
    // Without a buff manager nothing is given, so the turn is not used up either.
    if (boosts == nullptr) {
        return;
    }
    const std::int32_t rebuild = BoardCity().currentCity().discoverRebuild;
    const std::int32_t c = count();
    const auto fasterBox = [&] {
        if (FasterBox* panel = crazyBox.get()) {
            panel->ShowWithCountDown();
        }
        boosts->AddFasterBoxTime(kBoxSeconds);
    };
    const auto autoMerge = [&] { boosts->AddAutoMergeTime(AutoMerge::mergeRewardVideo); };
    // Below the fifth rebuild, counts 0, 1, 2, 3 give auto-merge, faster box, auto-merge, faster
    // box. From the fifth on they give auto-merge, better box, faster box, auto-merge.
    if (rebuild < kBetterBoxRebuild) {
        if (c % 2 == 1) {
            fasterBox();
        } else {
            autoMerge();
        }
    } else {
        switch (c % 3) {
            case 2:
                fasterBox();
                break;
            case 1:
                if (BetterBox* panel = betterBox.get()) {
                    panel->ShowWithCountDown();
                }
                boosts->AddBetterBoxTime(kBoxSeconds);
                break;
            default:
                autoMerge();
                break;
        }
    }
    // Stores c + 1 from the value read above, so the turn advances by one whichever boost was
    // chosen.
    engine::Prefs().SetInt(CityKey(prefkeys::TV_AD_COUNT_TODATE), c + 1);
}

void TvAd::OnDiscover(void* /*sender*/, const EventArgs* /*args*/) {
    // Back to 0 when the three-boost turn opens, so that it begins with auto-merge. With a count
    // of 5 carried over, 5 % 3 = 2 would start it at the faster box.
    if (BoardCity().currentCity().discoverRebuild == kBetterBoxRebuild) {
        engine::Prefs().SetInt(CityKey(prefkeys::TV_AD_COUNT_TODATE), 0);
    }
}

void TvAd::OnCityChange(void* /*sender*/, const EventArgs* /*args*/) {
    DayCheck();
}

}  // namespace wumble
