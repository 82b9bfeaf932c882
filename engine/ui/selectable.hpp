#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/color.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/signal.hpp"
#include "engine/ui/weak_ref.hpp"

namespace engine {

// Tints of a Selectable's target graphic per state.
struct ColorBlock {
    Color normalColor = Color::White();
    Color highlightedColor = Color::Hex(0xF5F5F5);
    Color pressedColor = Color::Hex(0xC8C8C8);
    Color disabledColor = Color::Hex(0xC8C8C8, 0.5f);
};

// A control the pointer can press. Its look follows its state: disabled (not interactable, by
// itself or through a CanvasGroup above it), pressed (held down with the pointer over it),
// highlighted (pointer over it), or normal. The look is applied to the target graphic (by default
// the first Graphic on the same object): with the ColorTint
// transition as a tint that multiplies the graphic's own colour, and with greyWhenDisabled as
// the grey material while disabled.
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
  public:
    enum class Transition { None, ColorTint };
    enum class State { Normal, Highlighted, Pressed, Disabled };

    [[nodiscard]] bool interactable() const { return interactable_; }
    void interactable(bool value);
    // Its own flag and every CanvasGroup above it (what the groups say is kept until an
    // InheritedStateVersion change).
    [[nodiscard]] bool IsInteractable() const;

    [[nodiscard]] Transition transition() const { return transition_; }
    void transition(Transition t);
    [[nodiscard]] const ColorBlock& colors() const { return colors_; }
    void colors(const ColorBlock& block);
    [[nodiscard]] bool greyWhenDisabled() const { return greyWhenDisabled_; }
    void greyWhenDisabled(bool value);

    [[nodiscard]] Graphic* targetGraphic() const;
    void targetGraphic(Graphic* graphic);

    [[nodiscard]] State currentState() const;

    void OnEnable() override;
    void OnDisable() override;
    // Follows interactability changes that come from CanvasGroups: every other input of the
    // look applies itself when it changes, so a frame in which InheritedStateVersion stayed does
    // nothing.
    void Update() override;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

  protected:
    void ApplyState();

  private:
    mutable WeakRef<Graphic> target_{kOptionalReference};  // chosen on first use when unset
    bool targetChosen_ = false;
    bool interactable_ = true;
    mutable bool groupsAllow_ = true;
    mutable std::uint64_t groupsVersion_ = 0;  // the InheritedStateVersion groupsAllow_ is of
    std::uint64_t appliedAt_ = 0;              // the InheritedStateVersion of the last ApplyState
    bool greyWhenDisabled_ = false;
    bool pointerDown_ = false;
    bool pointerInside_ = false;
    Transition transition_ = Transition::ColorTint;
    ColorBlock colors_;
};

// Calls its listeners when clicked while interactable.
class Button : public Selectable, public IPointerClickHandler {
  public:
    Signal<> onClick;

    void OnPointerClick(PointerEventData& data) override;
};

class ToggleGroup;

// A switch that flips on click. Its `graphic` (a check mark) is enabled exactly while it is on.
// In a group, turning one toggle on turns the others off; a group without allowSwitchOff keeps
// its last toggle on.
class Toggle : public Selectable, public IPointerClickHandler {
  public:
    Signal<bool> onValueChanged;

    [[nodiscard]] bool isOn() const { return isOn_; }
    // Notifies onValueChanged when the value changes.
    void isOn(bool value);
    void SetIsOnWithoutNotify(bool value);

    [[nodiscard]] Graphic* graphic() const { return graphic_.get(); }
    void graphic(Graphic* g);

    [[nodiscard]] ToggleGroup* group() const;
    void group(ToggleGroup* g);

    void OnEnable() override;
    void OnPointerClick(PointerEventData& data) override;

  private:
    void Set(bool value, bool notify);
    void ShowGraphic();

    bool isOn_ = false;
    WeakRef<Graphic> graphic_{kOptionalReference};
    WeakRef<ToggleGroup> group_{kOptionalReference};
};

class ToggleGroup : public Component {
  public:
    [[nodiscard]] bool allowSwitchOff() const { return allowSwitchOff_; }
    void allowSwitchOff(bool value) { allowSwitchOff_ = value; }

    [[nodiscard]] bool AnyTogglesOn() const;
    // The toggles registered with the group that still exist.
    [[nodiscard]] std::vector<Toggle*> toggles() const;
    void SetAllTogglesOff(bool notify = true);

  private:
    friend class Toggle;
    void Register(Toggle& toggle);
    void Unregister(const Toggle& toggle);
    // Turns every other toggle off after `toggle` turned on.
    void NotifyOn(const Toggle& toggle, bool notify);

    std::vector<WeakRef<Toggle>> toggles_;
    bool allowSwitchOff_ = false;
};

}  // namespace engine
