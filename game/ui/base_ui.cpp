/*
 * Keeps a dialog's argument lists in request order while GBUIManager decides when it opens.
 */
#include "game/ui/base_ui.hpp"

#include <typeinfo>
#include <utility>

#include "game/core/type_name.hpp"
#include "game/ui/gb_ui_manager.hpp"

namespace wumble {

void BaseUI::OpenUI(Arguments args) {
    // Stored before queueing, because ReadyToOpen may open the dialog at once and take these
    // arguments.
    args_.push_back(std::move(args));
    GBUIManager::Instance().ReadyToOpen(*this);
}

void BaseUI::CloseUI() {
    if (GBUIManager::HasInstance()) {
        GBUIManager::Instance().Close(*this);
    }
}

void BaseUI::OnOpenUI() {
    Arguments args;
    if (!args_.empty()) {
        args = std::move(args_.front());
        args_.pop_front();
    }
    OnOpenUI(args);
}

std::string BaseUI::DialogName() const {
    return UnqualifiedTypeName(typeid(*this));
}

}  // namespace wumble
