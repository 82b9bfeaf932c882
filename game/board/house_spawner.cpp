/*
 * Turns elapsed time into boxes on the board and keeps the buildings that wait for a slot. Each
 * frame Update steps the button bounce and the puzzle timer, then either places one waiting
 * building or runs the countdown; the tutorial and a full board cut this short. Boxes go through
 * SpawnNewHouseDirect, puzzle pieces through SpawnGift. Both rely on isGridFull, a cached answer
 * that CheckGridState refreshes after placements and board events, so code that frees a slot must
 * lead to that check. The level and kind of the next box are drawn one round ahead, which lets the
 * button show what is coming.
 */
#include "game/board/house_spawner.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/format/format.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/game_object.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/level_progress.hpp"
#include "game/board/merge_house.hpp"
#include "game/board/merge_manager.hpp"
#include "game/core/event_define.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/boosts.hpp"
#include "game/services/experiments.hpp"
#include "game/services/launch_page.hpp"
#include "game/services/notices.hpp"
#include "game/services/records.hpp"
#include "game/services/screens.hpp"
#include "game/services/service.hpp"
#include "game/services/tutorial.hpp"

namespace wumble {

namespace {

// A missing key reads as 0, so a player counts as organic until a campaign is recorded.
bool IsOrganicUser() {
    return engine::Prefs().GetInt(prefkeys::KEY_NON_ORGANIC_CAMPAINUSER, 0) == 0;
}

bool TutorialRunning() {
    return Service<Tutorial>::Get().isInTutorial();
}

std::string_view ChestName(ChestType type) {
    switch (type) {
        case ChestType::normal:
            return "normal";
        case ChestType::mystery:
            return "mystery";
        case ChestType::free:
            return "free";
        case ChestType::puzzle:
            return "puzzle";
    }
    // Reached only by a value outside the enum; the switch has no default, so compilers can warn
    // about a kind added without a name.
    return "normal";
}

// The puzzle interval: 30 seconds for a campaign player once the launch page has ended, else 0.
std::int32_t GetNewChipEntranceSecond() {
    return !IsOrganicUser() && Service<LaunchPage>::Get().IsLaunchPageEnd()
               ? HouseSpawner::kPuzzleSeconds
               : 0;
}

}  // namespace

namespace {

constexpr std::string_view kWaitingBuildings = "WAITING_BUILDINGS";

// Built from the current city on each call, so reading and writing a stack must happen while the
// same city is current.
std::string WaitingKey() {
    return prefkeys::CityPlusName(BoardCity().currentCityName(), kWaitingBuildings);
}

}  // namespace

// Picks the stack by city name and fills it from the store once. "Shanghai" has its own stack and
// flag, and any other name uses the GZ pair. The flag is needed because an empty stack is a valid
// result and must not cause another read.
std::vector<std::int32_t>& BuildingStackManager::Stack() {
    const bool shanghai = BoardCity().currentCityName() == "Shanghai";
    std::vector<std::int32_t>& stack = shanghai ? SHBuildingStack : GZBuildingStack;
    bool& read = shanghai ? shRead_ : gzRead_;
    if (!read) {
        read = true;
        stack = ParseStack(engine::Prefs().GetString(WaitingKey()));
    }
    return stack;
}

const std::vector<std::int32_t>& BuildingStackManager::GetStack() {
    return Stack();
}

void BuildingStackManager::Push(std::int32_t buildingId) {
    Stack().push_back(buildingId);
    Store();
}

// Returning 0 for an empty stack works because ParseStack accepts only ids above 0.
// SpawnNewHouseDirect reads 0 as "choose by level", so check GetStack first when a waiting
// building is meant.
std::int32_t BuildingStackManager::Pop() {
    std::vector<std::int32_t>& stack = Stack();
    if (stack.empty()) {
        return 0;
    }
    const std::int32_t id = stack.back();
    stack.pop_back();
    Store();
    return id;
}

// Touches memory only; the stored text stays. The flags must fall together with the vectors: if
// they stayed true, the next Push would store just its own id over the ids still waiting.
void BuildingStackManager::Reload() {
    SHBuildingStack.clear();
    GZBuildingStack.clear();
    shRead_ = false;
    gzRead_ = false;
}

void BuildingStackManager::Store() {
    const std::vector<std::int32_t>& stack = Stack();
    // An empty stack removes its key, so no empty text is left behind.
    if (stack.empty()) {
        engine::Prefs().DeleteKey(WaitingKey());
    } else {
        engine::Prefs().SetString(WaitingKey(), StackText(stack));
    }
}

// Position carries the order: 12 pushed before 7 gives "12,7", and Pop takes the 7 at the end
// first.
std::string BuildingStackManager::StackText(const std::vector<std::int32_t>& stack) {
    std::string text;
    for (const std::int32_t id : stack) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(id);
    }
    return text;
}

// Cuts off one entry per pass up to the next comma. "12,x,7" gives 12 and 7 with one warning, and
// a trailing comma adds no entry because the remaining text is then empty.
std::vector<std::int32_t> BuildingStackManager::ParseStack(std::string_view text) {
    std::vector<std::int32_t> stack;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view entry = text.substr(0, comma);
        std::int32_t id = 0;
        const auto [stop, error] = std::from_chars(entry.data(), entry.data() + entry.size(), id);
        // All three tests matter: the error code catches text without digits and numbers too large
        // for 32 bits, the stop position catches "12a", and the sign test drops 0 and negative
        // ids.
        if (error == std::errc{} && stop == entry.data() + entry.size() && id > 0) {
            stack.push_back(id);
        } else {
            engine::log::Warn("A waiting building is not an id: \"" + std::string(entry) +
                              "\"; skipped");
        }
        text = comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
    }
    return stack;
}

// The last spawner to wake becomes the shared instance. Connections are collected in one list so
// that OnDestroy can drop them together.
void HouseSpawner::Awake() {
    instance = this;
    auto& bus = EventManager::Instance();
    connections_.push_back(bus.Connect(EventDefine::ReOpenGame,
                                       EventHandler::Bind<&HouseSpawner::OnReOpenGame>(*this)));
    // These events can change whether a slot is free, so they all lead to the same check. A new
    // event that fills or empties slots belongs in this list, otherwise isGridFull goes stale.
    for (const EventName name : std::initializer_list<EventName>{
             EventDefine::MergeHouse, EventDefine::MergeFortune, EventDefine::SellBuilding,
             EventDefine::CollectionBoxClick, EventDefine::GridAdd,
             EventDefine::GoldenGiftDestory}) {
        connections_.push_back(
            bus.Connect(name, EventHandler::Bind<&HouseSpawner::OnGridEvent>(*this)));
    }
    connections_.push_back(bus.Connect(EventDefine::CityChange,
                                       EventHandler::Bind<&HouseSpawner::OnCityChange>(*this)));
    connections_.push_back(bus.Connect(EventDefine::PuzzleDestory,
                                       EventHandler::Bind<&HouseSpawner::OnPuzzleDestory>(*this)));
}

void HouseSpawner::OnDestroy() {
    connections_.clear();
    // Cleared only when it still points here; a newer spawner may already have taken over the
    // pointer.
    if (instance == this) {
        instance = nullptr;
    }
}

void HouseSpawner::Start() {
    timer = RestartInterval();
    CheckGridState();
    if (timerText != nullptr) {
        // This text lasts while the tutorial runs, because Update returns before ShowCountdown; a
        // tutorial click then writes "10".
        const bool tutorial =
            Service<Tutorial>::Get().ShouldTutorial() || Service<Tutorial>::Get().isInTutorial();
        timerText->text(tutorial ? "1" : "10");
    }
    if (button != nullptr) {
        click_ = button->onClick.Connect(Lifetime(), [this] { OnClickChest(); });
    }
    // The draw has to come before the picture, which is chosen from isNextMystery and level.
    CheckNextNewHouse();
    UpdateBottomChest();
}

// The boost is looked up only when a round begins, so one that starts or ends midway leaves the
// running round alone and counts from the next.
float HouseSpawner::RestartInterval() const {
    return Service<Boosts>::Get().HasFasterBoxBuff() ? kFasterBoxInterval : timeToSpawnNewChest;
}

// The text is rewritten only when the rounded number changes, which spares a text update on most
// frames. The fill grows as time runs down: with an interval of 10 and 4 seconds left it is 0.6.
// An interval of 0 or less shows as full instead of dividing by it.
void HouseSpawner::ShowCountdown() {
    if (timerText != nullptr) {
        const auto seconds = static_cast<std::int64_t>(std::lround(std::max(timer, 0.0f)));
        if (seconds != shownSeconds_) {
            shownSeconds_ = seconds;
            timerText->text(std::to_string(seconds));
        }
    }
    if (chestFill != nullptr) {
        chestFill->fillAmount(timeToSpawnNewChest > 0.0f ? 1.0f - timer / timeToSpawnNewChest
                                                         : 1.0f);
    }
}

void HouseSpawner::Update() {
    const float dt = engine::Time::Instance().deltaTime();
    // Stepped ahead of the early returns, so a click animates the button during the tutorial too.
    StepBounce(dt);
    if (TutorialRunning()) {
        return;
    }
    // Runs before the full-board check, so the puzzle timer goes on counting while no box can be
    // placed.
    AdvancePuzzle(dt);
    if (isGridFull) {
        return;
    }
    BuildingStackManager& waiting = BuildingStackManager::Instance();
    // One waiting building is placed per frame and the countdown stands still meanwhile. The
    // full-board check above must stay ahead of Pop: with the DEFAULT source, an id that finds no
    // slot is not pushed back.
    if (!waiting.GetStack().empty()) {
        // Off the stored stack and onto the stored board together, so a kill loses neither.
        engine::PrefTransaction placed;
        SpawnNewHouseDirect(waiting.Pop(), ChestType::normal, StatisticSource::DEFAULT,
                            SpawnSource::Time);
        BoardCity().Save(true);
        return;
    }
    timer -= dt;
    ShowCountdown();
    // A round ends with half a second left, so a 10-second interval gives a box after about 9.5
    // seconds without clicks.
    if (timer <= 0.5f) {
        timer = RestartInterval();
        // This uses the draw made at the end of the previous round, the one the button has been
        // showing. Only after placing is the next box drawn and its picture set.
        if (isNextMystery) {
            BuffSpawnNewHouse();
        } else {
            SpawnNewHouseDirect(0, ChestType::normal, StatisticSource::DEFAULT, SpawnSource::Time);
        }
        CheckNextNewHouse();
        UpdateBottomChest();
    }
}

// Needs a discover value of at least 3 and a finished launch page. A maxPuzleTime of 0 means no
// interval is set yet, so it is asked for again each frame and takes up 30 as soon as the player
// qualifies. Once puzzleTime has run out it stays there, and the piece comes on the first later
// frame where no puzzle is showing, the city allows one and a slot is free.
void HouseSpawner::AdvancePuzzle(float dt) {
    CityManager& cities = BoardCity();
    if (cities.currentCity().discover <= 2 || !Service<LaunchPage>::Get().IsLaunchPageEnd()) {
        return;
    }
    const std::int32_t interval = GetNewChipEntranceSecond();
    if (maxPuzleTime == 0) {
        maxPuzleTime = interval;
        puzzleTime = static_cast<float>(interval);
    }
    if (puzzleTime > 0.0f) {
        puzzleTime -= dt;
        return;
    }
    if (interval > 0 && !isPuzzleShowing && cities.CanSpwanPuzzle() && HasFreeSlot()) {
        SpawnGift(ChestType::puzzle);
    }
}

// Starts the next puzzle round: a full interval again, and the showing flag lowered, without which
// AdvancePuzzle would place no further piece.
void HouseSpawner::OnPuzzleDestory(void* /*sender*/, const EventArgs* /*args*/) {
    const std::int32_t interval = GetNewChipEntranceSecond();
    maxPuzleTime = interval;
    puzzleTime = static_cast<float>(interval);
    isPuzzleShowing = false;
    CheckGridState();
}

// Without a merge manager the board counts as full, so nothing is spawned before one exists.
bool HouseSpawner::HasFreeSlot() const {
    return MergeManager::instance != nullptr &&
           MergeManager::instance->GetFreeItemSlot() != nullptr;
}

// Recomputes isGridFull and makes the display follow it: the full text and the countdown are shown
// in turn, and the fill drops to 0 on a full board because Update no longer refreshes it. In the
// slot-tip experiment the ad slot's animation starts and stops with the same flag.
void HouseSpawner::CheckGridState() {
    isGridFull = !HasFreeSlot();
    if (isGridFull && chestFill != nullptr) {
        chestFill->fillAmount(0.0f);
    }
    if (fullText != nullptr) {
        fullText->SetActive(isGridFull);
    }
    if (countDownText != nullptr) {
        countDownText->SetActive(!isGridFull);
    }
    if (Service<Experiments>::Get().IsMoreSlotTipsExp() && MergeManager::instance) {
        if (ItemSlot* ad = MergeManager::instance->GetAdGridItemSlot()) {
            if (isGridFull) {
                ad->StartMoreSlotTipsAnim();
            } else {
                ad->StopMoreSlotTipsAnim();
            }
        }
    }
}

void HouseSpawner::OnGridEvent(void* /*sender*/, const EventArgs* /*args*/) {
    CheckGridState();
}

// The two routines wait 0.1 and 1 second before they look at the board, while the level and button
// picture change at once. An event without arguments counts as no time away.
void HouseSpawner::OnCityChange(void* /*sender*/, const ChangeCityTimeArgs* change) {
    if (!isActiveAndEnabled()) {
        return;
    }
    StartRoutine(CheckGridLater());
    StartRoutine(CatchUp(change != nullptr ? change->seconds : 0));
    UpdateChestLevel();
    UpdateBottomChest();
}

void HouseSpawner::OnReOpenGame(void* /*sender*/, const ReOpenGameArgs* reopen) {
    // No boxes are caught up during or before a due tutorial, so its board is not filled by
    // elapsed time.
    if (Service<Tutorial>::Get().ShouldTutorial() || Service<Tutorial>::Get().isInTutorial() ||
        !isActiveAndEnabled()) {
        return;
    }
    StartRoutine(CatchUp(reopen != nullptr ? reopen->seconds : 0));
}

engine::Routine HouseSpawner::CheckGridLater() {
    co_await engine::WaitForSeconds(0.1f);
    CheckGridState();
}

// Whole intervals that fit the absence, limited to the free slots: 65 seconds at an interval of 10
// make 6 boxes, but with 4 free slots only 4. The negated comparison also turns away a NaN
// interval.
std::int32_t HouseSpawner::CatchUpCount(std::int32_t seconds) const {
    // Negative absences count as none; an interval of 0 or less places nothing. The quotient is
    // clamped before it becomes an integer.
    if (seconds <= 0 || !(timeToSpawnNewChest > 0.0f)) {
        return 0;
    }
    const std::int32_t free =
        MergeManager::instance != nullptr ? MergeManager::instance->GetFreeItemSlotCount() : 0;
    const double boxes = std::floor(static_cast<double>(seconds) / timeToSpawnNewChest);
    return static_cast<std::int32_t>(std::min(boxes, static_cast<double>(free)));
}

engine::Routine HouseSpawner::CatchUp(std::int32_t seconds) {
    co_await engine::WaitForSeconds(1.0f);
    // Counted after the wait, so slots filled or freed during that second are taken into account.
    SpawnHouse(CatchUpCount(seconds));
    // Needed even though placements check the grid themselves, since a count of 0 places nothing.
    CheckGridState();
}

// Starts over from the city's spawnLevel every time, so the bonus never adds up beyond one level.
// With a rebuildCount of 3, a draw below 0.3 adds the level; the faster-box boost adds it whatever
// the draw.
void HouseSpawner::UpdateChestLevel() {
    const City& city = BoardCity().currentCity();
    level = city.spawnLevel;
    const float r = engine::Random::Instance().Value();
    if (r < static_cast<float>(city.rebuildCount) * 0.1f ||
        Service<Boosts>::Get().HasFasterBoxBuff()) {
        level += 1;
    }
}

// Two separate chances for a mystery box. The better-box boost gives the first, with a draw above
// 50; if that fails, cities with a discoverRebuild of at least 5 get the second, where a boost
// value of 0.2 raises the limit from 0.1 to 0.3.
void HouseSpawner::CheckNextNewHouse() {
    UpdateChestLevel();
    isNextMystery =
        Service<Boosts>::Get().HasBetterBoxBuff() && engine::Random::Instance().Range(0, 100) > 50;
    if (isNextMystery || BoardCity().currentCity().discoverRebuild < 5) {
        return;
    }
    const float r = engine::Random::Instance().Value();
    engine::log::Info("GiftBoxAB: random=" + engine::format::PlainFloat(r) +
                      ", probability=" + engine::format::PlainFloat(kGiftBoxProbability));
    if (r < kGiftBoxProbability + Service<Boosts>::Get().GetBuffbyType(1)) {
        isNextMystery = true;
    }
}

void HouseSpawner::UpdateBottomChest() {
    const engine::Sprite* sprite = nullptr;
    if (isNextMystery) {
        sprite = engine::Resources::Instance().LoadSprite("Sprites/Box/gift_box");
    } else if (const BuildingSData* record = GetBuildingByLevel(level)) {
        sprite = GetIconSprite(*record);
    }
    // When no picture is found the old one stays, rather than leaving the button blank.
    if (sprite == nullptr) {
        return;
    }
    for (engine::Image* image : {chestImage.get(), fullImage.get(), chestBackground.get()}) {
        if (image != nullptr) {
            image->sprite(*sprite);
        }
    }
}

// Places one box in a free slot and returns whether it did. A buildingId of 0 asks for a building
// by level. On a full board only a TURNTABLE building is kept, on the waiting stack; the others
// are not placed later, and a Shop request also brings up the no-slot tip. A successful placement
// is not saved here, so a caller that needs it stored at once must save, as Update does for
// waiting buildings.
bool HouseSpawner::SpawnNewHouseDirect(std::int32_t buildingId, ChestType chestType,
                                       StatisticSource statisticSource, SpawnSource source) {
    MergeManager* manager = MergeManager::instance;
    ItemSlot* slot = manager != nullptr ? manager->GetFreeItemSlot() : nullptr;
    engine::log::Info("SpawnNewHouseDirect " + std::string(ChestName(chestType)));
    if (slot == nullptr) {
        if (statisticSource == StatisticSource::TURNTABLE) {
            BuildingStackManager::Instance().Push(buildingId);
        } else {
            RecordAnalytics("Velmora_Nolandpop_Show");
            if (source == SpawnSource::Shop) {
                // The dialog from LevelProgress is the fallback for when the screen cannot be
                // opened.
                if (!Service<Screens>::Get().Open(ScreenId::NoSlotTip, {})) {
                    LevelProgress::ShowNoSlotTip();
                }
            }
        }
        return false;
    }
    PlaySound("new_box");
    CityManager& cities = BoardCity();
    std::shared_ptr<Building> building = cities.GetDefaultBuilding();
    building->type = chestType;
    if (buildingId == 0) {
        std::int32_t wanted = level;
        // A shop box makes its own level draw by the rule of UpdateChestLevel but leaves the
        // member level unchanged, since that belongs to the box shown on the button.
        if (source == SpawnSource::Shop) {
            const City& city = cities.currentCity();
            wanted = city.spawnLevel;
            if (engine::Random::Instance().Value() < static_cast<float>(city.rebuildCount) * 0.1f ||
                Service<Boosts>::Get().HasFasterBoxBuff()) {
                wanted += 1;
            }
        }
        buildingId = GetBuildingIdByLevel(wanted);
    }
    building->id = buildingId;
    // Type and id are set before this call because the piece is created from them. Slot and city
    // receive the same Building object, filed under the slot's index.
    slot->CreatePiece(building);
    cities.SetBuilding(slot->index, building);
    switch (chestType) {
        case ChestType::normal:
            RecordAnalytics("Homepage_Normal_Show");
            break;
        case ChestType::free:
            RecordAnalytics("Homepage_Free_Show");
            break;
        case ChestType::mystery:
            RecordAnalytics("Homepage_Mystery_Show");
            break;
        case ChestType::puzzle:
            break;
    }
    RecordAnalytics("Homepage_Any_Box_Show");
    // Checked right after placing, so the box that takes the last slot stops the countdown at
    // once.
    CheckGridState();
    return true;
}

// Serves catch-up and tutorial clicks, and makes its own mystery draw without using isNextMystery.
// The level is not drawn again, so the normal boxes of one catch-up share the current one.
void HouseSpawner::SpawnNewHouse() {
    const City& city = BoardCity().currentCity();
    if (city.discoverRebuild < 5) {
        SpawnNewHouseDirect(0, ChestType::normal, StatisticSource::DEFAULT, SpawnSource::Time);
        return;
    }
    const float r = engine::Random::Instance().Value();
    if (r < Service<Boosts>::Get().GetBuffbyType(1) + 0.1f) {
        const std::int32_t id = GetBuildingIdByLevel(GetMysterySpawnLevel());
        // An id of 0 means no building has the drawn level; the box then becomes a normal one and
        // takes its building by level.
        SpawnNewHouseDirect(id, id == 0 ? ChestType::normal : ChestType::mystery,
                            StatisticSource::DEFAULT, SpawnSource::Time);
        return;
    }
    SpawnNewHouseDirect(0, ChestType::normal, StatisticSource::DEFAULT, SpawnSource::Time);
}

void HouseSpawner::SpawnHouse(std::int32_t count) {
    for (std::int32_t i = 0; i < count; ++i) {
        SpawnNewHouse();
    }
}

void HouseSpawner::SpawnFreeNewHouse() {
    const std::int32_t id = GetBuildingIdByLevel(GetMysterySpawnLevel());
    SpawnNewHouseDirect(id, id == 0 ? ChestType::normal : ChestType::free, StatisticSource::DEFAULT,
                        SpawnSource::Time);
}

// Unlike SpawnNewHouse, this keeps the mystery type even when the id is 0, matching the gift
// already shown on the button.
void HouseSpawner::BuffSpawnNewHouse() {
    const std::int32_t id = GetBuildingIdByLevel(GetMysterySpawnLevel());
    SpawnNewHouseDirect(id, ChestType::mystery, StatisticSource::DEFAULT, SpawnSource::Time);
}

void HouseSpawner::SpawnGift(ChestType type) {
    MergeManager* manager = MergeManager::instance;
    ItemSlot* slot = manager != nullptr ? manager->GetFreeItemSlot() : nullptr;
    if (slot == nullptr) {
        return;
    }
    // Set only once a slot is certain; an attempt on a full board leaves the flag down and
    // AdvancePuzzle tries again.
    isPuzzleShowing = type == ChestType::puzzle;
    PlaySound("new_box");
    CityManager& cities = BoardCity();
    std::shared_ptr<Building> building = cities.GetDefaultBuilding();
    building->type = type;
    slot->CreatePiece(building);
    cities.SetBuilding(slot->index, building);
    CheckGridState();
    // Saved at once, unlike an ordinary timed box, which waits for the next regular save.
    cities.Save(true);
}

// Picks a level relative to the city's discoverRebuild, here m. The call has a lasting effect: the
// first one ever returns m - 1 and clears the stored first-box flag, so do not call it just to
// look. Later calls choose a reward group by experiment prefix and level, then draw a row by
// weight.
std::int32_t HouseSpawner::GetMysterySpawnLevel() {
    CityManager& cities = BoardCity();
    const std::int32_t m = cities.currentCity().discoverRebuild;
    engine::PrefStore& prefs = engine::Prefs();
    if (prefs.GetInt(prefkeys::is_first_mystery_box, 1) == 1) {
        prefs.SetInt(prefkeys::is_first_mystery_box, 0);
        return m - 1;
    }
    const std::int32_t strategy = Service<Experiments>::Get().GetGiftBoxStrategy();
    std::string prefix = "0_";
    switch (strategy) {
        case 1:
            prefix = "1_";
            engine::log::Info("GiftBoxAB: Use Exp1 Strategy");
            break;
        case 2:
            prefix = "2_";
            engine::log::Info("GiftBoxAB: Use Exp2 Strategy");
            break;
        case 3:
            prefix = "3_";
            engine::log::Info("GiftBoxAB: Use Exp3 Strategy");
            break;
        default:
            engine::log::Info("GiftBoxAB: Use Default Strategy");
            break;
    }
    const WrapMysteryRewards* group = nullptr;
    for (const WrapMysteryRewards& candidate :
         WumbleStaticDataManager::Instance().MysteryRewardDatasDic()) {
        if (!candidate.key.starts_with(prefix) || candidate.mysteryRewardSDatas.empty()) {
            continue;
        }
        const MysteryRewardSData& first = *candidate.mysteryRewardSDatas.front();
        // Only the first row's range is tested, with level_max excluded: a range of 5 to 10 covers
        // 5 through 9. The loop does not stop at a match, so with overlapping ranges the last
        // group wins.
        if (first.level_min <= m && m < first.level_max) {
            engine::log::Info("GiftBoxAB: Key=" + candidate.key);
            group = &candidate;
        }
    }
    if (group == nullptr || group->allWeights <= 0) {
        // No group for this level, or weights that cannot be drawn from: the highest level a
        // mystery box may have.
        const std::int32_t fallback = cities.GetMaxMysterySpawnLevel();
        engine::log::Warn("GiftBoxAB: no mystery reward group for level " + std::to_string(m) +
                          ", using " + std::to_string(fallback));
        return fallback;
    }
    const std::int32_t a = engine::Random::Instance().Range(1, group->allWeights + 1);
    engine::log::Info("GiftBoxAB: random=" + std::to_string(a) +
                      ", weight=" + std::to_string(group->allWeights));
    std::int32_t sum = 0;
    // Adds up the weights until they reach the draw. With weights 50, 30 and 20, a draw of 65
    // passes 50 and stops at 80, in the second row.
    for (const MysteryRewardSData* row : group->mysteryRewardSDatas) {
        sum += row->weights;
        if (sum >= a) {
            engine::log::Info("GiftBoxAB: level=" + std::to_string(m - row->wumble_level) +
                              ", maxLevel=" + std::to_string(m) +
                              ", data_level=" + std::to_string(row->wumble_level));
            // The row says how far below m the box lies: m of 12 and a wumble_level of 4 give 8.
            // The result is held at 3 or more, so m of 5 gives 3, not 1.
            return std::max(m - row->wumble_level, 3);
        }
    }
    // Reached only when the row weights add up to less than the draw, that is, when allWeights is
    // larger than their sum.
    return 3;
}

const BuildingSData* HouseSpawner::GetBuildingByLevel(std::int32_t wanted) {
    const auto* table = WumbleStaticDataManager::Instance().getDict<BuildingSData>();
    if (table == nullptr) {
        return nullptr;
    }
    const std::string& city = BoardCity().currentCityName();
    // Goes through the rows in order and takes the first with both the current city's group and
    // the level, so the same level can give another building after a city change.
    for (const BuildingSData* row : table->Rows()) {
        if (row->group == city && row->level == wanted) {
            return row;
        }
    }
    return nullptr;
}

// Turns a missing record into 0, which SpawnNewHouseDirect takes as "choose by level".
std::int32_t HouseSpawner::GetBuildingIdByLevel(std::int32_t wanted) {
    const BuildingSData* record = GetBuildingByLevel(wanted);
    return record != nullptr ? record->id : 0;
}

void HouseSpawner::OnClickChest() {
    if (!isGridFull) {
        // A click places nothing outside the tutorial; it shortens the round by a second and
        // leaves the spawning to Update.
        timer -= 1.0f;
        RecordAnalyticsEvent("Homepage_generate_click",
                             {{"value", isNextMystery ? "gift" : "animal"}});
        PlaySound("spawn");
        bounce_ = 0.0f;
        bounceRising_ = true;
        if (Service<Tutorial>::Get().isInTutorial()) {
            // Update does not count down during the tutorial, so the click has to place the box
            // itself.
            SpawnNewHouse();
            if (timerText != nullptr) {
                timerText->text("10");
            }
        }
        return;
    }
    const std::int32_t tipType = Service<Experiments>::Get().GetNoSlotTipType();
    // Only tip types 2 and 3 react to a click on a full board.
    if (tipType != 2 && tipType != 3) {
        return;
    }
    MergeManager* manager = MergeManager::instance;
    ItemSlot* ad = manager != nullptr ? manager->GetAdGridItemSlot() : nullptr;
    // With more than 24 active slots, or no ad slot to offer, the player gets a notice instead of
    // the upgrade.
    if ((manager != nullptr && manager->GetActiveSlotCount() > 24) || ad == nullptr) {
        Service<Notices>::Get().ShowShortNotice("There aren't enough pond.", "I'm sorry, master.");
        return;
    }
    // The arguments live on this stack frame, so handlers must not keep the pointer after the
    // dispatch.
    GridUpgradeArgs args;
    args.index = ad->index;
    EventManager::Instance().DispatchEvent(EventDefine::GridUpgradeClick, this, &args);
}

// Moves bounce_ from 0 up to 0.5 and back at 9 per second, about 0.11 seconds in all, with a peak
// scale of 1.05. A click during a bounce starts it again from 0.
void HouseSpawner::StepBounce(float dt) {
    if (bounce_ < 0.0f) {
        return;
    }
    if (bounceRising_) {
        bounce_ += kBounceRate * dt;
        if (bounce_ >= 0.5f) {
            bounce_ = 0.5f;
            bounceRising_ = false;
        }
    } else {
        bounce_ -= kBounceRate * dt;
    }
    // The rising test keeps a frame with a delta time of 0 from ending a bounce that has just
    // begun. The final scale is set to exactly 1, because bounce_ may have dropped below 0.
    const bool done = !bounceRising_ && bounce_ <= 0.0f;
    const float scale = done ? 1.0f : 1.0f + 0.1f * bounce_;
    for (engine::GameObject* object : {chest.get(), chestBG.get()}) {
        if (object != nullptr) {
            object->transform().localScale({scale, scale});
        }
    }
    if (fullImage != nullptr) {
        fullImage->transform().localScale({scale, scale});
    }
    if (done) {
        bounce_ = -1.0f;
    }
}

}  // namespace wumble
