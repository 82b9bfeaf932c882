#pragma once

#include "engine/scene/component.hpp"
#include "engine/ui/weak_ref.hpp"

namespace wumble {

// A dialog that shows and hides one panel (the object that is the visible dialog).
class BaseCommonDialog : public engine::Component {
  public:
    engine::WeakObject panel;

    virtual void Show();
    virtual void OnClose();
    virtual void OnConfirm();
};

}  // namespace wumble
