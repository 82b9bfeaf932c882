#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>

#include "engine/routine/routine.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/mono_singleton.hpp"
#include "game/ui/base_ui.hpp"

namespace wumble {

// The queue of full dialogs: `current` is open (or just closed), `pending` waits in request order.
//
// A close of `current` starts a 0.6-second wait (game time) after which the next dialog opens;
// during the wait `current` still names the closed dialog, so requests that arrive then are
// queued and opened in turn. A close from a dialog that is not `current` changes nothing.
// Dialogs destroyed while they wait are skipped; a current dialog destroyed without closing counts
// as closed at the next frame, so the queue never stalls behind it.
class GBUIManager : public MonoSingleton<GBUIManager> {
  public:
    static constexpr float kOpenNextDelay = 0.6f;

    void ReadyToOpen(BaseUI& ui);
    void Close(BaseUI& ui);
    void OpenNext();

    // The open (or just closed) dialog; nullptr when none or when it was destroyed.
    [[nodiscard]] BaseUI* current() const { return current_.get(); }
    [[nodiscard]] std::size_t pendingCount() const { return pending_.size(); }
    // True during the wait that follows a close.
    [[nodiscard]] bool waitingToOpenNext() const { return waiting_; }

    // The class name of the open queued dialog: none when no dialog is open, also during the wait
    // after a close. No manager: none.
    [[nodiscard]] static std::optional<std::string> OpenDialogName();

    void Update() override;

  private:
    engine::Routine WaitThenOpenNext();
    void StartWait();

    engine::WeakRef<BaseUI> current_;
    bool hasCurrent_ = false;
    std::deque<engine::WeakRef<BaseUI>> pending_;
    bool waiting_ = false;
};

}  // namespace wumble
