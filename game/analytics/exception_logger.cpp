/*
 * Carries a caught exception from any thread to the Android side. LogException writes the log
 * entry at once and posts a task; when the main queue runs it, the task looks up the current
 * listener and reports through HandleLog. Awake and OnDestroy maintain the slot which that lookup
 * reads.
 */
#include "game/analytics/exception_logger.hpp"

#include <memory>
#include <string>

#include "engine/core/main_queue.hpp"
#include "engine/log/log.hpp"
#include "platform/android/android_side.hpp"

namespace wumble {

namespace {

// The listening logger and its lifetime token, read by the main-queue task that delivers a
// report: a logger destroyed between the post and the drain receives nothing.
struct ListenerSlot {
    ExceptionLogger* logger = nullptr;
    std::weak_ptr<const void> lifetime;
};

ListenerSlot& Slot() {
    static ListenerSlot slot;
    return slot;
}

}  // namespace

void ExceptionLogger::Awake() {
    Slot() = {this, Lifetime()};
}

void ExceptionLogger::OnDestroy() {
    if (Slot().logger == this) {
        Slot() = {};
    }
}

ExceptionLogger* ExceptionLogger::Listening() {
    const ListenerSlot& slot = Slot();
    // The lifetime token is tested first, so a pointer left in the slot by a dead logger is never
    // returned.
    return slot.lifetime.expired() ? nullptr : slot.logger;
}

void ExceptionLogger::HandleLog(std::string_view condition, std::string_view stackTrace,
                                LogType type) {
    if (type != LogType::Exception) {
        return;
    }
    platform::Android().onExceptionLog(condition, stackTrace);
}

void ExceptionLogger::LogException(std::string_view condition, std::string_view stackTrace) {
    engine::log::Error(stackTrace.empty()
                           ? std::string(condition)
                           : std::string(condition) + "\n" + std::string(stackTrace));
    engine::MainQueue::Instance().Post(
        [condition = std::string(condition), stackTrace = std::string(stackTrace)] {
            if (ExceptionLogger* logger = Listening()) {
                logger->HandleLog(condition, stackTrace, LogType::Exception);
            }
        });
}

}  // namespace wumble
