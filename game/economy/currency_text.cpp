#include "game/economy/currency_text.hpp"

#include <algorithm>
#include <initializer_list>

#include "engine/core/time.hpp"
#include "engine/format/format.hpp"
#include "engine/scene/game_object.hpp"
#include "game/board/city_manager.hpp"
#include "game/core/event_define.hpp"
#include "game/core/saturating.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/services/boosts.hpp"
#include "game/services/service.hpp"

namespace wumble {

std::string CurrencyText::SetLongCoinText(std::int64_t value) {
    if (value == 0) {
        return "0";
    }
    if (value < 1'000'000) {
        return engine::format::Grouped(value);
    }
    return CurrencyManager::GetSuffix(value);
}

void CurrencyText::Awake() {
    if (text == nullptr) {
        text = gameObject().GetComponent<engine::Text>();
    }
}

void CurrencyText::OnEnable() {
    if (currencyType == CurrencyType::Long && coinStartCnt_ != coinEndCnt_) {
        coinStartCnt_ = coinEndCnt_;
        Show(coinEndCnt_);
    }
}

void CurrencyText::OnDisable() {
    rolling_ = false;
}

void CurrencyText::Update() {
    if (rolling_ && engine::Time::Instance().time() >= nextStepAt_) {
        StepRoll();
    }
    // The first Update checks, so that the first frame already shows the coins.
    const bool due = frames_ == 0;
    frames_ = (frames_ + 1) % kFramesPerCheck;
    if (due) {
        Check();
    }
}

void CurrencyText::Show(std::int64_t value) {
    if (text != nullptr) {
        text->text(SetLongCoinText(value));
    }
}

void CurrencyText::Check() {
    if (CurrencyManager::instance == nullptr) {
        return;
    }
    const std::int64_t coins = CurrencyManager::instance->coins;
    if (currencyType == CurrencyType::Short) {
        if (text != nullptr) {
            std::string shown = CurrencyManager::GetSuffix(coins);
            text->text(shown.empty() ? "0" : std::move(shown));
        }
        return;
    }
    if (coins == coinEndCnt_) {
        return;
    }
    if (coinEndCnt_ == 0) {
        coinStartCnt_ = coins;
        coinEndCnt_ = coins;
        Show(coins);
        return;
    }
    const bool rose = coins > coinEndCnt_;
    coinStartCnt_ = std::min(coinStartCnt_, coinEndCnt_);
    coinEndCnt_ = coins;
    if (rose) {
        StartRollText();
        return;
    }
    // A running roll would go on showing values of the old, higher target.
    rolling_ = false;
    coinStartCnt_ = coins;
    Show(coins);
}

void CurrencyText::StartRollText() {
    const std::int64_t d = SaturatingAdd(coinEndCnt_, -coinStartCnt_);
    rollTimes_ = std::clamp<std::int64_t>(d, 1, kMaxRollTimes);
    coinAddition_ = d / rollTimes_;
    // Stepped from Update rather than by a routine: coins rise many times a second, and a
    // routine per rise would allocate its frame every time.
    rollStep_ = 0;
    rolling_ = true;
    nextStepAt_ = engine::Time::Instance().time() + kRollStepSeconds;
}

void CurrencyText::StepRoll() {
    ++rollStep_;
    if (rollStep_ >= rollTimes_) {
        coinStartCnt_ = coinEndCnt_;
        rolling_ = false;
    } else {
        coinStartCnt_ = std::min(coinEndCnt_, SaturatingAdd(coinStartCnt_, coinAddition_));
        nextStepAt_ = engine::Time::Instance().time() + kRollStepSeconds;
    }
    Show(coinStartCnt_);
}

void IncreaseText::Awake() {
    if (text == nullptr) {
        text = gameObject().GetComponent<engine::Text>();
    }
    for (const EventName name : std::initializer_list<EventName>{
             EventDefine::MergeHouse, EventDefine::OpenHouse, EventDefine::CityChange,
             EventDefine::IncreaseChange, EventDefine::SellBuilding}) {
        connections_.push_back(EventManager::Instance().Connect(
            name, EventHandler::Bind<&IncreaseText::OnChange>(*this)));
    }
}

void IncreaseText::Start() {
    Refresh();
}

void IncreaseText::OnDestroy() {
    connections_.clear();
}

void IncreaseText::OnChange(void* /*sender*/, const EventArgs* /*args*/) {
    // "Merge::OpenHouse" is raised while the opened building still counts as packed, so the
    // income read now would leave it out: read it once the frame's changes are in.
    pending_ = true;
}

void IncreaseText::Update() {
    if (pending_) {
        pending_ = false;
        Refresh();
    }
}

void IncreaseText::Refresh() {
    if (text == nullptr) {
        return;
    }
    std::int64_t income = BoardCity().GetIncrease();
    if (Service<Boosts>::Get().IsDoubleCoin()) {
        income = SaturatingMul(income, 2);
    }
    text->text(CurrencyManager::GetSuffix(income) + "/s");
}

}  // namespace wumble
