/*
 * Keeps a control's tint and grey look in step with its state, and builds buttons and grouped
 * toggles on top of it. Pointer events and setters change a field and call ApplyState, which works
 * out the state and writes the look to the target graphic; Update repeats that when
 * InheritedStateVersion has moved. Toggles route changes of their value through Set, which calls
 * NotifyOn on the group, which in turn reaches Set on the other toggles that are on.
 */
#include "engine/ui/selectable.hpp"

#include <algorithm>

#include "engine/ui/canvas.hpp"

namespace engine {

void Selectable::interactable(bool value) {
    interactable_ = value;
    ApplyState();
}

bool Selectable::IsInteractable() const {
    if (const std::uint64_t version = InheritedStateVersion(); version != groupsVersion_) {
        groupsAllow_ = GroupsAllowInteraction(gameObject());
        groupsVersion_ = version;
    }
    return interactable_ && groupsAllow_;
}

void Selectable::transition(Transition t) {
    transition_ = t;
    ApplyState();
}

void Selectable::colors(const ColorBlock& block) {
    colors_ = block;
    ApplyState();
}

void Selectable::greyWhenDisabled(bool value) {
    greyWhenDisabled_ = value;
    ApplyState();
}

void Selectable::targetGraphic(Graphic* graphic) {
    if (Graphic* old = target_.get(); old != nullptr && old != graphic) {
        old->stateTint(Color::White());
        old->stateGrey(false);
    }
    target_.Reset(graphic);
    // Set even for null, so passing null means no graphic instead of a fresh search on the object.
    targetChosen_ = true;
    ApplyState();
}

Selectable::State Selectable::currentState() const {
    if (!IsInteractable()) {
        return State::Disabled;
    }
    // Dragging off a held control shows Normal, and coming back shows Pressed again, because
    // leaving does not clear pointerDown_.
    if (pointerDown_ && pointerInside_) {
        return State::Pressed;
    }
    if (pointerInside_) {
        return State::Highlighted;
    }
    return State::Normal;
}

Graphic* Selectable::targetGraphic() const {
    if (!targetChosen_ && !target_) {
        // Chosen lazily: the graphic may be added to the object after this component.
        target_.Reset(gameObject().GetComponent<Graphic>());
    }
    return target_.get();
}

void Selectable::OnEnable() {
    ApplyState();
}

void Selectable::OnDisable() {
    pointerDown_ = false;
    pointerInside_ = false;
    if (Graphic* g = targetGraphic()) {
        g->stateTint(Color::White());
        g->stateGrey(false);
    }
}

void Selectable::Update() {
    if (InheritedStateVersion() != appliedAt_) {
        ApplyState();
    }
}

void Selectable::ApplyState() {
    // A graphic added later moves the version too, so a look without a graphic yet is kept up.
    appliedAt_ = InheritedStateVersion();
    Graphic* g = targetGraphic();
    if (g == nullptr) {
        return;
    }
    const State state = currentState();
    // White leaves the graphic's own colour as it is, so switching the transition to None also
    // removes an earlier tint.
    Color tint = Color::White();
    if (transition_ == Transition::ColorTint) {
        switch (state) {
            case State::Normal:
                tint = colors_.normalColor;
                break;
            case State::Highlighted:
                tint = colors_.highlightedColor;
                break;
            case State::Pressed:
                tint = colors_.pressedColor;
                break;
            case State::Disabled:
                tint = colors_.disabledColor;
                break;
        }
    }
    g->stateTint(tint);
    g->stateGrey(greyWhenDisabled_ && state == State::Disabled);
}

void Selectable::OnPointerDown(PointerEventData&) {
    pointerDown_ = true;
    // A touch presses without a hover first.
    pointerInside_ = true;
    ApplyState();
}

void Selectable::OnPointerUp(PointerEventData&) {
    pointerDown_ = false;
    ApplyState();
}

void Selectable::OnPointerEnter(PointerEventData&) {
    pointerInside_ = true;
    ApplyState();
}

void Selectable::OnPointerExit(PointerEventData&) {
    pointerInside_ = false;
    ApplyState();
}

void Button::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) {
        return;
    }
    onClick.Emit();
}

void Toggle::isOn(bool value) {
    Set(value, true);
}

void Toggle::SetIsOnWithoutNotify(bool value) {
    Set(value, false);
}

void Toggle::Set(bool value, bool notify) {
    ToggleGroup* g = group_.get();
    if (!value && isOn_ && g != nullptr && !g->allowSwitchOff()) {
        // The group keeps one toggle on: turning this one off is refused while no other is on.
        bool otherOn = false;
        for (Toggle* t : g->toggles()) {
            otherOn = otherOn || (t != this && t->isOn_);
        }
        if (!otherOn) {
            return;
        }
    }
    if (isOn_ == value) {
        return;
    }
    // Must be set before NotifyOn: turning another toggle off runs its own Set, which in a group
    // without allowSwitchOff refuses unless it finds a different toggle on. With A on and B
    // clicked, B is marked on first, A then sees B and goes off, and A's listeners hear false
    // before B's hear true.
    isOn_ = value;
    ShowGraphic();
    if (value && g != nullptr) {
        g->NotifyOn(*this, notify);
    }
    if (notify) {
        onValueChanged.Emit(value);
    }
}

void Toggle::graphic(Graphic* g) {
    graphic_.Reset(g);
    ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic_.get()) {
        g->enabled(isOn_);
    }
}

ToggleGroup* Toggle::group() const {
    return group_.get();
}

void Toggle::group(ToggleGroup* g) {
    if (ToggleGroup* old = group_.get(); old != nullptr && old != g) {
        old->Unregister(*this);
    }
    group_.Reset(g);
    if (g != nullptr) {
        // Registered before NotifyOn, because the others look in the group's list for a toggle
        // that is on before they agree to go off. Joining while on notifies the others' listeners,
        // not this toggle's.
        g->Register(*this);
        if (isOn_) {
            g->NotifyOn(*this, true);
        }
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    ShowGraphic();
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) {
        return;
    }
    isOn(!isOn_);
}

bool ToggleGroup::AnyTogglesOn() const {
    for (const auto& ref : toggles_) {
        if (const Toggle* t = ref.get(); t != nullptr && t->isOn()) {
            return true;
        }
    }
    return false;
}

// The returned list is a copy, so a listener that registers or unregisters toggles while a caller
// loops changes toggles_ and not the list being walked.
std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const auto& ref : toggles_) {
        if (Toggle* t = ref.get()) {
            out.push_back(t);
        }
    }
    return out;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    const bool allow = allowSwitchOff_;
    // Lifted for the loop, since Set would otherwise refuse to turn off the last toggle.
    allowSwitchOff_ = true;
    for (Toggle* t : toggles()) {
        if (notify) {
            t->isOn(false);
        } else {
            t->SetIsOnWithoutNotify(false);
        }
    }
    allowSwitchOff_ = allow;
}

void ToggleGroup::Register(Toggle& toggle) {
    // Dropping dead references here keeps toggles_ from growing with destroyed toggles. The
    // duplicate check below matters when group() is called again with the same group, as that
    // skips Unregister.
    std::erase_if(toggles_, [](const WeakRef<Toggle>& ref) { return !ref; });
    if (std::none_of(toggles_.begin(), toggles_.end(),
                     [&toggle](const WeakRef<Toggle>& ref) { return ref.get() == &toggle; })) {
        toggles_.emplace_back(&toggle);
    }
}

void ToggleGroup::Unregister(const Toggle& toggle) {
    std::erase_if(toggles_,
                  [&toggle](const WeakRef<Toggle>& ref) { return !ref || ref.get() == &toggle; });
}

// Passing notify on keeps SetIsOnWithoutNotify silent for the whole group. The calls made here
// turn toggles off, and Set calls NotifyOn just for a value of true, so this does not recurse.
void ToggleGroup::NotifyOn(const Toggle& toggle, bool notify) {
    for (Toggle* t : toggles()) {
        if (t != &toggle && t->isOn()) {
            if (notify) {
                t->isOn(false);
            } else {
                t->SetIsOnWithoutNotify(false);
            }
        }
    }
}

}  // namespace engine
