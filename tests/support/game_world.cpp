/*
 * Logs what is raised on the event bus and sets up and takes down the world of one test. The log
 * copies each event as it arrives, and its queries filter those copies. The world builds only the
 * parts its options ask for, each after the parts it depends on.
 */
#include "tests/support/game_world.hpp"

namespace wumble::test {

RecordLog::RecordLog()
    : records_(EventManager::Instance().Connect(RecordEvents::AnalyticsRecord,
                                                EventHandler::Bind<&RecordLog::OnRecord>(*this))),
      sounds_(EventManager::Instance().Connect(RecordEvents::PlaySound,
                                               EventHandler::Bind<&RecordLog::OnSound>(*this))) {}

void RecordLog::OnRecord(void* /*sender*/, const AnalyticsRecordArgs* record) {
    if (record == nullptr) {
        return;
    }
    // The entry holds its own copies of the name and parameters, so it does not depend on the
    // sender's arguments afterwards.
    Record entry;
    entry.kind = record->kind;
    entry.name = std::string(record->name);
    if (record->params != nullptr) {
        entry.params = *record->params;
    }
    entry.token = record->token;
    records.push_back(std::move(entry));
}

void RecordLog::OnSound(void* /*sender*/, const PlaySoundArgs* sound) {
    if (sound != nullptr) {
        sounds.emplace_back(sound->name);
    }
}

std::vector<std::string> RecordLog::EventNames() const {
    std::vector<std::string> names;
    for (const Record& r : records) {
        if (r.kind == AnalyticsRecordArgs::Kind::Event) {
            names.push_back(r.name);
        }
    }
    return names;
}

std::vector<RecordLog::Record> RecordLog::Events() const {
    std::vector<Record> events;
    for (const Record& r : records) {
        if (r.kind == AnalyticsRecordArgs::Kind::Event) {
            events.push_back(r);
        }
    }
    return events;
}

GameWorld::GameWorld(WorldOptions options) {
    if (options.manualClock) {
        wallClock_.emplace(options.startUtcMs);
    }
    if (options.frameClock) {
        // The frame clock receives a pointer into wallClock_, or null without a manual clock.
        frames_.emplace(wallClock_ ? &*wallClock_ : nullptr);
    }
    if (options.city) {
        city_ = std::make_unique<TestCityManager>();
        UseBoardCity(city_.get());
    }
}

// Takes things down in reverse: the board lets go of the city before it is destroyed, and the
// frame clock goes before the wall clock it points to.
GameWorld::~GameWorld() {
    if (city_ != nullptr) {
        UseBoardCity(nullptr);
        city_.reset();
    }
    frames_.reset();
    wallClock_.reset();
}

}  // namespace wumble::test
