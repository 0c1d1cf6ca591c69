/*
 * Keeps one number, shown_, between 0 (off) and 1 (on), and derives both the track's colour and
 * the knob's place from it in Show. Snap sets it at once from the toggle, while a value change
 * starts Ease, which stops any ease still running and moves it over easeSeconds.
 */
#include "game/ui/SwitchLook.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

namespace Zentrova::Torvella::UI {

void SwitchLook::Awake() {
    if (!toggle) toggle = GetComponent<Engine::Toggle>();
    if (!track) track = GetComponent<Engine::Image>();
    if (Engine::Toggle* t = toggle.Get()) {
        // Held weakly because the toggle keeps this listener and may outlive the look.
        Engine::Weak<SwitchLook> self(this);
        t->onValueChanged.Add([self](bool on) {
            SwitchLook* look = self.Get();
            if (!look || !look->isActiveAndEnabled()) return;
            look->StopRoutine(look->easing_);
            // A change in mid-slide goes on from where the knob is, say from 0.6. A negative
            // shown_ means nothing was shown yet, so the ease starts from the opposite side.
            look->easing_ =
                look->StartRoutine(look->Ease(look->shown_ < 0 ? (on ? 0.0f : 1.0f) : look->shown_, on ? 1.0f : 0.0f));
        });
    }
}

void SwitchLook::Snap() {
    const Engine::Toggle* t = toggle.Get();
    Show(t && t->isOn() ? 1.0f : 0.0f);
}

void SwitchLook::Show(float onness) {
    shown_ = onness;
    // The colour only: the track's alpha belongs to the screen's fades.
    if (Engine::Image* i = track.Get()) {
        glm::vec4 c = glm::mix(offColor, onColor, onness);
        c.a = i->color().a;
        i->SetColor(c);
    }
    if (Engine::RectTransform* k = knob.Get()) {
        const glm::vec2 p = k->anchoredPosition();
        // With travel 20 the knob's x is -20 when off, 0 halfway and 20 when on; y is kept.
        k->SetAnchoredPosition({glm::mix(-travel, travel, onness), p.y});
    }
}

// On real time: settings answer while the game is paused.
Engine::Routine SwitchLook::Ease(float from, float to) {
    float t = 0.0f;
    while (t < easeSeconds) {
        t += time().unscaledDeltaTime();
        const float k = std::clamp(t / easeSeconds, 0.0f, 1.0f);
        // Fast first, then slowing: at half the time k is 0.5 and the knob has gone 0.75 of the
        // way.
        Show(from + (to - from) * (k * (2.0f - k)));
        co_await Engine::NextFrame{};
    }
    // Lands exactly on the end value, also when easeSeconds is 0 and the loop never runs.
    Show(to);
}

}  // namespace Zentrova::Torvella::UI
