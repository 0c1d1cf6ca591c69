#pragma once
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

// A control that runs its onClick handlers when tapped: pressed and released
// over it without dragging, while interactable.
//   button->onClick.Add([this] { StartRun(); });
class Button : public Selectable {
public:
    ClickEvent onClick;

    // As a tap would: nothing happens when the button is not interactable.
    void Press();

    unsigned pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
    void OnPointerClick(const PointerEvent& e) override;
};

}  // namespace Engine
