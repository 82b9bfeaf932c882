#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/json/json.hpp"
#include "game/core/persistent_singleton.hpp"
#include "game/services/remote_config.hpp"
#include "game/services/service.hpp"
#include "platform/remote_config/remote_config_service.hpp"

namespace wumble {

WUMBLE_RECORD(AdIntervalBean, intervalC, intervalB, intervalA)

// The app version numbers from which the rating dialog is no longer offered.
struct EvaluateBean {
    std::int32_t v_android = 999;
    std::int32_t v_ios = 100;
};
WUMBLE_RECORD(EvaluateBean, v_android, v_ios)

// One withdrawal card.
struct RedeemCardData {
    std::int32_t price = 0;
    std::int32_t needCash = 0;
    bool litteCash = false;
};
WUMBLE_RECORD(RedeemCardData, price, needCash, litteCash)

struct RedeemCardsData {
    std::int32_t type = 0;
    std::vector<RedeemCardData> cards;
};
WUMBLE_RECORD(RedeemCardsData, type, cards)

struct RedeemPageData {
    std::vector<RedeemCardsData> data;
};
WUMBLE_RECORD(RedeemPageData, data)

// The game server's bonus configuration.
struct BonusConfigInfoData {
    float bonus_value = 0.0f;
    float bonus_cash = 0.0f;
    std::int32_t user_amount = 0;
};
WUMBLE_RECORD(BonusConfigInfoData, bonus_value, bonus_cash, user_amount)

// The game's window on the remote-configuration service and the game server's bonus
// configuration. One lives on a persistent object from launch; it provides the RemoteConfig
// service while it exists. Its service is handed to it before it starts.
//
// Start: the service's dependency check, then (when available) the defaults, one fetch, and
// after a successful fetch the activation of its values, which finishes before
// "RemoteConfigInitCompleted" is raised, so every value read from then on is the fetched one.
// Independently, the bonus configuration is asked for once.
class RemoteConfigManager : public PersistentSingleton<RemoteConfigManager> {
  public:
    static RemoteConfigManager* Instance() { return instance; }

    static constexpr std::string_view CONFIG_AD_UNIT_STRATEGY = "CONFIG_AD_UNIT_STRATEGY";
    static constexpr std::string_view kIntervalAdExperience = "kIntervalAdExperience";
    static constexpr std::string_view CONFIG_EVALUATE_VER_CTRL = "CONFIG_EVALUATE_VER_CTRL";
    static constexpr std::string_view CONFIG_REDEEM_PAGE_LIST_DATA = "CONFIG_REDEEM_PAGE_LIST_DATA";
    static constexpr std::string_view CONFIG_LITTLE_CASH = "CONFIG_LITTLE_CASH";
    static constexpr std::string_view kBonusConfigPath = "/a/zint/wumble/xtra/bonus_config";
    // The support address shown on rule pages (a deployment setting).
    static constexpr std::string_view kFeedbackMail = "support@wumble.example";

    void SetService(std::unique_ptr<platform::RemoteConfigService> service);
    [[nodiscard]] platform::RemoteConfigService* service() { return service_.get(); }

    // The default texts of the keys, as handed to the service.
    [[nodiscard]] static std::string DefaultRedeemPageData();
    [[nodiscard]] static std::string DefaultEvaluateBean();
    [[nodiscard]] static std::string DefaultAdIntervalBean();

    [[nodiscard]] std::string GetStringValue(std::string_view key) const;
    [[nodiscard]] std::int64_t GetLongValue(std::string_view key) const;
    [[nodiscard]] bool GetBoolValue(std::string_view key) const;
    // The active value of `key` and where it came from; a key the service holds no value for
    // answers its in-app default with source Default. The strategy key answers the text in
    // force (the built-in one, source Default, unless a fetched text replaced it). None for a key
    // without any value.
    [[nodiscard]] std::optional<platform::RemoteValue> Lookup(std::string_view key) const;

    // None while the service is unavailable. A text that is not an AdIntervalBean is logged and
    // the default intervals answer; a field of the wrong kind keeps its default (logged).
    [[nodiscard]] std::optional<AdIntervalBean> adIntervalData() const;
    // False while the service is unavailable; else whether the app's version is below the
    // gate's `v_android`, which may be a whole number (the app's version number form) or a
    // dotted version text, whose parts are compared as numbers. An unreadable gate reads as
    // the default one (logged).
    [[nodiscard]] bool shouldShowEvaluateDialog() const;
    // The first card group of the type the bonus-creature experiment asks for (1 for its
    // groups 1 and 2, else 0); none when no group has it. A text that is not a JSON object is
    // logged and the default groups answer.
    [[nodiscard]] std::optional<RedeemCardsData> redeemPageData() const;
    [[nodiscard]] const std::string& adUnitStrategy() const { return adUnitStrategy_; }

    // Posts the bonus configuration request; raises "XtraConfigResult" when it ends.
    void RequestBonusConfig();

    [[nodiscard]] std::int32_t dependencyStatus() const { return dependencyStatus_; }
    [[nodiscard]] bool isFirebaseInitialized() const { return isFirebaseInitialized_; }
    [[nodiscard]] const std::string& feedbackMail() const { return feedbackMail_; }
    // The fortune creature's bonus text ("1.50"); empty until the server answered.
    [[nodiscard]] const std::string& fortuneBonusValue() const { return fortuneBonusValue_; }
    [[nodiscard]] const std::optional<BonusConfigInfoData>& bonusConfig() const {
        return bonusConfig_;
    }
    [[nodiscard]] const std::vector<std::pair<std::string, std::string>>& defaults() const {
        return defaults_;
    }

    void Start() override;

    // The version text's dotted parts as numbers ("1.0.10" gives 1, 0, 10); none when a part is
    // not a whole number.
    [[nodiscard]] static std::optional<std::vector<std::int64_t>> VersionParts(
        std::string_view text);

  protected:
    void AwakeInstance() override;
    void DestroyInstance() override;

  private:
    struct Provider final : RemoteConfig {
        explicit Provider(RemoteConfigManager& m) : owner(m) {}
        RemoteConfigManager& owner;
        std::string GetStringValue(std::string_view key) override {
            return owner.GetStringValue(key);
        }
        std::int64_t GetLongValue(std::string_view key) override { return owner.GetLongValue(key); }
        bool GetBoolValue(std::string_view key) override { return owner.GetBoolValue(key); }
        std::optional<AdIntervalBean> adIntervalData() override { return owner.adIntervalData(); }
        const std::string& adUnitStrategy() override { return owner.adUnitStrategy(); }
        bool shouldShowEvaluateDialog() override { return owner.shouldShowEvaluateDialog(); }
        void RequestBonusConfig() override { owner.RequestBonusConfig(); }
    };

    [[nodiscard]] bool Available() const { return dependencyStatus_ == 0 && service_; }
    void Configure();
    void FetchComplete(platform::FetchCompletion completion);
    void RaiseInitCompleted();

    std::unique_ptr<platform::RemoteConfigService> service_;
    std::int32_t dependencyStatus_ = 7;
    std::vector<std::pair<std::string, std::string>> defaults_;
    bool isFirebaseInitialized_ = false;
    std::string feedbackMail_;
    std::string adUnitStrategy_ = BuiltInAdUnitStrategy();
    std::string fortuneBonusValue_;
    std::optional<BonusConfigInfoData> bonusConfig_;
    // Cleared when the manager ends, so an answer arriving later does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    Provider provider_{*this};
    ServiceHandle<RemoteConfig> installed_;
};

}  // namespace wumble
