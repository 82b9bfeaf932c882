/*
 * Walks parent links from an object towards its root until an enabled group settles the answer.
 */
#include "engine/ui/canvas.hpp"

namespace engine {

bool GroupsAllowInteraction(const GameObject& object) {
    for (const GameObject* o = &object; o != nullptr; o = o->parent()) {
        const CanvasGroup* group = o->GetComponent<CanvasGroup>();
        if (group == nullptr || !group->enabled()) {
            continue;
        }
        if (!group->interactable()) {
            return false;
        }
        // Checked after `interactable`, so a group cutting off its parents can still refuse.
        if (group->ignoreParentGroups()) {
            return true;
        }
    }
    return true;
}

}  // namespace engine
