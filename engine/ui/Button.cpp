/*
 * Clicks go through Press, which drops them while the button is not interactable.
 */
#include "engine/ui/Button.h"

namespace Engine {

void Button::Press() {
    if (IsInteractable()) onClick.Invoke();
}

void Button::OnPointerClick(const PointerEvent&) {
    Press();
}

}  // namespace Engine
