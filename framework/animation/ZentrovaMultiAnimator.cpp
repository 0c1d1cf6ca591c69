/*
 * Gives each target object its own copy of a template animator's entry and hands that copy to the
 * template animator to play, stop or disable. Play calls first ask Player whether the template can
 * run, then fetch the copy through GetAnimation, which makes it on first use, and end in the
 * animator's DOAnimate with flags for delay and direction. The copies stay in the animations map,
 * so the ends worked out for an object are reused by later plays unless a caller asks for a new
 * set-up.
 */
#include "framework/animation/ZentrovaMultiAnimator.h"

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "framework/animation/ZentrovaAnimationHandler.h"
#include "framework/animation/ZentrovaAnimator.h"

namespace Zentrova::Framework {

// An object that already has a copy gets it back with the three values ignored. Otherwise each
// value of 0 or less falls back to the template: with curveOffset 0, delay 0.2 and duration 0,
// only the delay differs from it. An explicit delay of 0 therefore means the template's
// startDelay.
WrapperPtr ZentrovaMultiAnimator::CreateAnimation(Engine::GameObject* object, float curveOffset, float delay,
                                                  float duration) {
    if (!object) return nullptr;
    auto found = animations.find(object->Life().get());
    if (found != animations.end()) return found->second.entry;
    ZentrovaAnimator* holder = animator.Get();
    if (!holder) return nullptr;
    const ZentrovaAnimationWrapper& t = *holder->animationWrapper;
    if (duration <= 0.0f) duration = t.duration;
    if (curveOffset <= 0.0f) curveOffset = t.curveOffset;
    if (delay <= 0.0f) delay = t.startDelay;
    // The constructor takes duration first, unlike this method's own parameter order.
    auto copy = std::make_shared<ZentrovaAnimationWrapper>(duration, curveOffset, delay, object, t);
    // The set-up reads the object's current state, so the moment of the first request decides the
    // copy's ends.
    holder->SetAnimationData(*copy);
    animations[object->Life().get()] = Slot{object, copy};
    return copy;
}

WrapperPtr ZentrovaMultiAnimator::GetAnimation(Engine::GameObject* object) {
    return CreateAnimation(object, 0.0f, 0.0f, 0.0f);
}

ZentrovaAnimator* ZentrovaMultiAnimator::Player(Engine::GameObject* object) const {
    ZentrovaAnimator* holder = animator.Get();
    if (holder && holder->gameObject().activeInHierarchy() && object) return holder;
    Engine::Log::Warning("ZentrovaMultiAnimator '" + gameObject().name() + "' could not start the animation for '" +
                         (object ? object->name() : std::string("null")) + "' because animation is inactive.");
    return nullptr;
}

void ZentrovaMultiAnimator::Animate(Engine::GameObject* object) {
    ZentrovaAnimator* holder = Player(object);
    if (!holder) return;
    if (const auto* button = object->GetComponent<Engine::Button>(); button && !button->interactable()) return;
    // DOAnimate takes a null entry as the animator's own, but Player has already ruled out the
    // null object and missing template for which GetAnimation returns null.
    holder->DOAnimate(true, false, 0, false, GetAnimation(object));
}

// Has no button check, unlike the one-argument form.
void ZentrovaMultiAnimator::Animate(Engine::GameObject* object, bool setupLerp, bool setAnimationData) {
    ZentrovaAnimator* holder = Player(object);
    if (!holder) return;
    WrapperPtr entry = GetAnimation(object);
    if (!entry) return;
    if (setupLerp && ZentrovaAnimationHandler::InstanceExists())
        ZentrovaAnimationHandler::Instance()->SetupLerp(*entry, false);
    // Works the ends out again from where the object is now, replacing those kept since the copy
    // was made.
    if (setAnimationData) holder->SetAnimationData(*entry);
    holder->DOAnimate(true, false, 0, false, entry);
}

void ZentrovaMultiAnimator::AnimateWithoutDelay(Engine::GameObject* object) {
    if (ZentrovaAnimator* holder = Player(object)) holder->DOAnimate(false, false, 0, false, GetAnimation(object));
}

void ZentrovaMultiAnimator::AnimateBackwards(Engine::GameObject* object) {
    if (ZentrovaAnimator* holder = Player(object)) holder->DOAnimate(true, true, 0, false, GetAnimation(object));
}

void ZentrovaMultiAnimator::AnimateBackwards(Engine::GameObject* object, bool setupLerp, bool setAnimationData) {
    ZentrovaAnimator* holder = Player(object);
    if (!holder) return;
    WrapperPtr entry = GetAnimation(object);
    if (!entry) return;
    if (setupLerp && ZentrovaAnimationHandler::InstanceExists())
        ZentrovaAnimationHandler::Instance()->SetupLerp(*entry, true);
    if (setAnimationData) holder->SetAnimationData(*entry);
    holder->DOAnimate(true, true, 0, false, entry);
}

void ZentrovaMultiAnimator::AnimateBackwardsWithoutDelay(Engine::GameObject* object) {
    if (ZentrovaAnimator* holder = Player(object)) holder->DOAnimate(false, true, 0, false, GetAnimation(object));
}

void ZentrovaMultiAnimator::AnimateBackwardsWithNewDelay(Engine::GameObject* object, float delay) {
    // Passes the delay with the override flag set; the other plays pass 0 with it unset.
    if (ZentrovaAnimator* holder = Player(object)) holder->DOAnimate(true, true, delay, true, GetAnimation(object));
}

// Asks the animator directly instead of through Player, so an inactive template is no obstacle and
// nothing is logged.
void ZentrovaMultiAnimator::Disable(Engine::GameObject* object) {
    ZentrovaAnimator* holder = animator.Get();
    if (!holder || !object) return;
    if (WrapperPtr entry = GetAnimation(object)) holder->MultiLerpDisable(entry);
}

void ZentrovaMultiAnimator::StopAnimating(Engine::GameObject* object) {
    ZentrovaAnimator* holder = animator.Get();
    if (!holder || !object) return;
    if (WrapperPtr entry = GetAnimation(object)) holder->StopAnimation(entry);
}

void ZentrovaMultiAnimator::StopAllAnimations() {
    if (ZentrovaAnimator* holder = animator.Get()) holder->StopAnimation(holder->animationWrapper);
}

}  // namespace Zentrova::Framework
