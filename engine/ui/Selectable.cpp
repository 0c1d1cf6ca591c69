/*
 * Folds the component's own switch, the canvas groups above it and the pointer flags into one
 * state, and shows that state as a tint on the target graphic. Setters and pointer handlers change
 * a flag and then call Refresh, which compares the state's colour with fadingTo_ and either writes
 * the tint at once or hands it to the Fade routine. Disabling clears the pointer flags and the
 * remembered colour, so the next enable starts afresh.
 */
#include "engine/ui/Selectable.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace Engine {

Selectable& Selectable::SetInteractable(bool on) {
    if (on != interactable_) {
        interactable_ = on;
        Refresh(false);
    }
    return *this;
}

// Walks from this object to the root. A disabled group is passed over, and a group that ignores
// its parents ends the walk, but not before its own switch has been checked.
bool Selectable::IsInteractable() const {
    if (!interactable_ || !isActiveAndEnabled()) return false;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        if (!g->interactable()) return false;
        if (g->ignoreParentGroups()) break;
    }
    return true;
}

Graphic* Selectable::targetGraphic() const {
    if (Graphic* g = target_.Get()) return g;
    // Once SetTargetGraphic has been called, even with null, the lookup on this object no longer
    // runs.
    if (!targetSet_) target_ = GetComponent<Graphic>();
    return target_.Get();
}

Selectable& Selectable::SetTargetGraphic(Graphic* graphic) {
    if (Graphic* old = target_.Get(); old && old != graphic) old->SetTint(glm::vec4(1.0f));
    target_ = graphic;
    targetSet_ = true;
    Refresh(true);
    return *this;
}

Selectable& Selectable::SetColors(const Colors& colors) {
    colors_ = colors;
    Refresh(true);
    return *this;
}

// The order sets the priority: a control pressed and then left by the pointer stays Pressed until
// the release, because down_ is tested before inside_.
Selectable::State Selectable::state() const {
    if (!IsInteractable()) return State::Disabled;
    if (down_) return State::Pressed;
    if (inside_) return State::Highlighted;
    return State::Normal;
}

glm::vec4 Selectable::StateColor(State s) const {
    switch (s) {
        case State::Highlighted:
            return colors_.highlighted;
        case State::Pressed:
            return colors_.pressed;
        case State::Disabled:
            return colors_.disabled;
        default:
            return colors_.normal;
    }
}

void Selectable::OnUiEnable() {
    enabledFrame_ = time().frameCount();
    Refresh(true);
}

void Selectable::OnUiDisable() {
    inside_ = down_ = false;
    // Routines stopped with the component; leave the graphic in its resting colour.
    fade_ = {};
    // A value outside the usual colour range, so the next Refresh does not mistake its colour for
    // one already shown.
    fadingTo_ = glm::vec4(-1.0f);
    if (Graphic* g = targetGraphic()) g->SetTint(colors_.normal);
}

void Selectable::Refresh(bool instant) {
    Graphic* g = targetGraphic();
    if (!g) return;
    glm::vec4 to = StateColor(state());
    // A fade already heading for this colour carries on instead of starting over.
    if (to == fadingTo_) return;
    // Two running fades would both write the tint.
    if (fade_.Valid()) StopRoutine(fade_);
    fade_ = {};
    fadingTo_ = to;
    // A control set up in the frame it appeared shows its state at once.
    if (instant || colors_.fadeDuration <= 0 || !isActiveAndEnabled() || time().frameCount() == enabledFrame_) {
        g->SetTint(to);
        return;
    }
    // Starting from the present tint avoids a jump when a fade is cut short halfway.
    fade_ = StartRoutine(Fade(g->tint(), to, colors_.fadeDuration));
}

Routine Selectable::Fade(glm::vec4 from, glm::vec4 to, float duration) {
    float t = 0;
    while (t < duration) {
        co_await NextFrame{};
        t += time().unscaledDeltaTime();
        float k = std::min(1.0f, t / duration);
        // Halfway through, k = 0.5 becomes 0.5 * 1.5 = 0.75, so a fade from 1.0 to 0.8 already
        // stands at 0.85.
        k = k * (2.0f - k);  // ease out
        if (Graphic* g = targetGraphic()) g->SetTint(k >= 1.0f ? to : from + (to - from) * k);
    }
}

void Selectable::OnPointerEnter(const PointerEvent&) {
    inside_ = true;
    Refresh(false);
}

void Selectable::OnPointerExit(const PointerEvent&) {
    inside_ = false;
    Refresh(false);
}

void Selectable::OnPointerDown(const PointerEvent& e) {
    if (!IsInteractable()) return;
    down_ = true;
    Refresh(false);
    OnPressed(e);
}

// Unlike a press, a release is taken without the interactable check, so a control switched off
// while held does not stay down.
void Selectable::OnPointerUp(const PointerEvent&) {
    down_ = false;
    Refresh(false);
}

}  // namespace Engine
