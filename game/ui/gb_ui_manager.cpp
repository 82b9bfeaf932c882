/*
 * Opens queued dialogs one at a time. A request either opens at once or waits in pending_, and
 * closing the current dialog starts the delay that leads to OpenNext.
 */
#include "game/ui/gb_ui_manager.hpp"

#include "engine/log/log.hpp"

namespace wumble {

void GBUIManager::ReadyToOpen(BaseUI& ui) {
    pending_.emplace_back(&ui);
    // hasCurrent_ stays true during the delay, so a request made then waits its turn.
    if (!hasCurrent_) {
        OpenNext();
    }
}

void GBUIManager::Close(BaseUI& ui) {
    if (!hasCurrent_ || current_.get() != &ui) {
        return;
    }
    StartWait();
}

void GBUIManager::OpenNext() {
    // A dialog opened here may ask for the next one at once; the loop only skips destroyed ones.
    while (!pending_.empty()) {
        engine::WeakRef<BaseUI> next = pending_.front();
        pending_.pop_front();
        if (BaseUI* ui = next.get()) {
            current_ = next;
            // Set before OnOpenUI, so a dialog that requests another or closes itself while
            // opening finds the state already correct.
            hasCurrent_ = true;
            ui->OnOpenUI();
            return;
        }
    }
    current_.Reset();
    hasCurrent_ = false;
}

std::optional<std::string> GBUIManager::OpenDialogName() {
    if (!HasInstance()) {
        return std::nullopt;
    }
    const GBUIManager& manager = Instance();
    const BaseUI* ui = manager.current();
    if (ui == nullptr || manager.waitingToOpenNext()) {
        return std::nullopt;
    }
    return ui->DialogName();
}

void GBUIManager::Update() {
    // Being destroyed during the delay is normal for a closed dialog, hence the waiting check.
    if (hasCurrent_ && current_.get() == nullptr && !waitingToOpenNext()) {
        engine::log::Warn("GBUIManager: the open dialog was destroyed without closing");
        StartWait();
    }
}

void GBUIManager::StartWait() {
    // A second close during the delay restarts the wait instead of adding another routine.
    StopAllRoutines();
    waiting_ = true;
    StartRoutine(WaitThenOpenNext());
}

engine::Routine GBUIManager::WaitThenOpenNext() {
    co_await engine::WaitForSeconds(kOpenNextDelay);
    waiting_ = false;
    OpenNext();
}

}  // namespace wumble
