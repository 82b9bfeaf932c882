#pragma once

#include <string_view>

#include "engine/scene/component.hpp"

namespace wumble {

// The kinds of log message the game reports through HandleLog.
enum class LogType { Error, Assert, Warning, Log, Exception };

// Forwards exceptions to the Android side while its object exists. The engine's log carries no
// exception kind, so exceptions reach it through LogException, which the frame loop's and the
// console's catch blocks (and any worker that catches one) call: the message is written to the
// engine log at error level and, while an ExceptionLogger lives, handed to HandleLog. The report
// is posted to the main queue, as a phone posts it to its UI thread, so LogException may be
// called from any thread.
class ExceptionLogger : public engine::Component {
  public:
    void Awake() override;
    void OnDestroy() override;

    // Reports `condition` with `stackTrace` to the Android side (onExceptionLog) when `type` is
    // Exception; other kinds are ignored.
    void HandleLog(std::string_view condition, std::string_view stackTrace, LogType type);

    // An exception caught somewhere in the game. Any thread.
    static void LogException(std::string_view condition, std::string_view stackTrace = {});

    // The logger that listens now; null when none.
    [[nodiscard]] static ExceptionLogger* Listening();
};

}  // namespace wumble
