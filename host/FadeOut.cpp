/*
 * Drives the overlay's alpha with two routines that both write through Apply, so the backdrop and
 * its group stay at the same value. Start may launch the fade in; DoFadeOut and Clear stop
 * whichever fade is running before they set their own course.
 */
#include "host/FadeOut.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

void FadeOut::Awake() {
    Engine::Provide<FadeOut>(*this, this);
}

void FadeOut::ApplyWords() {
    // Without a word table the texts keep what they had.
    if (!words) return;
    if (Engine::Text* t = TabletitleTXT.Get()) t->SetText(words(titleKey));
    if (Engine::Text* t = LoTxt.Get()) t->SetText(words(loadingKey));
}

void FadeOut::Start() {
    Engine::Image* image = overlay.Get();
    if (!image || !doOnStartup) return;
    overlayColor = image->color();
    // From transparent up: opaque first and then nearly clear at the first step would
    // flash.
    Apply(0.0f);
    time = 0;
    doFade = true;
    fadeIn_ = StartRoutine(FadeIn());
}

// Alpha is the summed fixed steps times fadeSpeed: at speed 4, 0.1 s gives 0.4. The value applied
// is capped at 1, while the uncapped one ends the loop.
Engine::Routine FadeOut::FadeIn() {
    while (doFade) {
        co_await Engine::NextPhysicsStep{};
        time += Engine::Component::time().fixedDeltaTime();
        const float a = time * fadeSpeed;
        Apply(std::min(a, 1.0f));
        if (a > 1.0f) doFade = false;
    }
}

void FadeOut::DoFadeOut(float seconds) {
    Engine::Log::Info("fadeout called");
    doFade = false;
    // Both fades are stopped first, or two routines would write different alphas in turn.
    StopRoutine(fadeIn_);
    StopRoutine(fadeOut_);
    if (Engine::Image* image = overlay.Get()) overlayColor = image->color();
    fadeOut_ = StartRoutine(Fading(seconds));
}

Engine::Routine FadeOut::Fading(float seconds) {
    float timer = 0;
    // An overlay that is already transparent, or has no image, skips the loop. Otherwise alpha
    // follows the elapsed share: 0.5 s into a 2 s fade gives 0.75.
    float a = alpha();
    while (a > 0) {
        timer += Engine::Component::time().unscaledDeltaTime();
        // A fade of no length (or a negative one) is no fade: transparent at once.
        a = seconds > 0 ? std::max(0.0f, 1.0f - timer / seconds) : 0.0f;
        Apply(a);
        Engine::Log::Info("Fading overlayColor.a:" + std::to_string(a));
        // The next frame's time is added next: each frame counts once.
        co_await Engine::NextFrame{};
    }
}

void FadeOut::Clear() {
    doFade = false;
    StopRoutine(fadeIn_);
    StopRoutine(fadeOut_);
    Apply(0.0f);
}

float FadeOut::alpha() const {
    Engine::Image* image = overlay.Get();
    return image ? image->color().a : 0.0f;
}

void FadeOut::Apply(float a) {
    overlayColor.a = a;
    if (Engine::Image* image = overlay.Get()) {
        // Only alpha is replaced, so the image keeps its own colour.
        glm::vec4 c = image->color();
        c.a = a;
        image->SetColor(c);
    }
    if (Engine::CanvasGroup* group = overlayGroup.Get()) group->SetAlpha(a);
}
