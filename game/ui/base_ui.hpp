#pragma once

#include <any>
#include <deque>
#include <string>
#include <vector>

#include "engine/scene/component.hpp"

namespace wumble {

// Base of the queued dialogs (pop-ups): only one is open at a time, the next opens 0.6 seconds
// after the current one closed (GBUIManager).
//
// The arguments of a request are held until the dialog actually opens. A dialog asked for again
// while it waits or is open keeps one argument list per request, in request order, so a second
// request never overwrites the first one's content.
class BaseUI : public engine::Component {
  public:
    using Arguments = std::vector<std::any>;

    // Stores `args` and queues this dialog with GBUIManager.
    void OpenUI(Arguments args);
    // Tells GBUIManager that this dialog closed.
    void CloseUI();
    // Called by the manager when this dialog's turn comes: hands the oldest stored arguments to
    // OnOpenUI(args) and forgets them (an empty list when none is stored).
    void OnOpenUI();

    // The arguments of the requests that have not opened yet, oldest first.
    [[nodiscard]] const std::deque<Arguments>& Args() const { return args_; }

    // The dialog's class name ("NoticeUI"), as the console shows it.
    [[nodiscard]] std::string DialogName() const;

  protected:
    // Each dialog shows itself and fills its content here.
    virtual void OnOpenUI(const Arguments& args) = 0;

  private:
    std::deque<Arguments> args_;
};

}  // namespace wumble
