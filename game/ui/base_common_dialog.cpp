/*
 * Switches the panel object on and off. Confirming hides it just as closing does, and without a
 * panel each call does nothing.
 */
#include "game/ui/base_common_dialog.hpp"

#include "engine/scene/game_object.hpp"

namespace wumble {

void BaseCommonDialog::Show() {
    if (engine::GameObject* p = panel.get()) {
        p->SetActive(true);
    }
}

void BaseCommonDialog::OnClose() {
    if (engine::GameObject* p = panel.get()) {
        p->SetActive(false);
    }
}

void BaseCommonDialog::OnConfirm() {
    if (engine::GameObject* p = panel.get()) {
        p->SetActive(false);
    }
}

}  // namespace wumble
