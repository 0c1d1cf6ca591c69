/*
 * Plays several shared multi-animators on this component's own object. The DoAnimate calls go
 * through PlayAll, which first has each live multi-animator make a copy with this component's
 * timing values, then starts them. OnEnable starts plays directly, without making copies here, and
 * OnDisable passes this object to Disable on the listed multi-animators.
 */
#include "framework/animation/ZentrovaAnimationActivator.h"

#include "engine/core/GameObject.h"
#include "framework/animation/ZentrovaMultiAnimator.h"

namespace Zentrova::Framework {

void ZentrovaAnimationActivator::OnEnable() {
    // Drops the copies of earlier plays and leaves one null slot per reference.
    tempLerps.assign(multiAnimations.size(), nullptr);
    const auto list = multiAnimations;
    for (const auto& ref : list) {
        ZentrovaMultiAnimator* multi = ref.Get();
        if (!multi) continue;
        if (OnEnabledForward) multi->Animate(&gameObject());
        if (OnEnabledBackwards) multi->AnimateBackwards(&gameObject());
    }
}

void ZentrovaAnimationActivator::OnDisable() {
    const auto list = multiAnimations;
    for (const auto& ref : list)
        if (ZentrovaMultiAnimator* multi = ref.Get()) multi->Disable(&gameObject());
}

void ZentrovaAnimationActivator::Start() {
    Engine::Weak<ZentrovaAnimationActivator> self(this);
    for (const WrapperPtr& entry : tempLerps) {
        if (!entry) continue;
        // An event is forwarded only if it has listeners when Start runs. The entry may outlive
        // this component, hence the weak self.
        if (OnStarted.Count() > 0)
            entry->OnStarted.Add([self] {
                if (auto* a = self.Get()) a->LerpStarted();
            });
        if (OnFinished.Count() > 0)
            entry->OnFinished.Add([self] {
                if (auto* a = self.Get()) a->LerpFinished();
            });
    }
}

template <class Play>
void ZentrovaAnimationActivator::PlayAll(Play play) {
    // The list is copied so that a play may change it. tempLerps keeps the same indexes, with null
    // for a dead reference: if the second of three is gone, the second slot is null. The copies
    // are made before the first play begins.
    const auto list = multiAnimations;
    tempLerps.assign(list.size(), nullptr);
    for (size_t i = 0; i < list.size(); ++i)
        if (ZentrovaMultiAnimator* multi = list[i].Get())
            tempLerps[i] = multi->CreateAnimation(&gameObject(), curveOffset, delay, duration);
    for (const auto& ref : list)
        if (ZentrovaMultiAnimator* multi = ref.Get()) play(*multi);
}

void ZentrovaAnimationActivator::DoAnimate() {
    PlayAll([this](ZentrovaMultiAnimator& m) { m.Animate(&gameObject()); });
}

void ZentrovaAnimationActivator::DoAnimateBackwards() {
    PlayAll([this](ZentrovaMultiAnimator& m) { m.AnimateBackwards(&gameObject()); });
}

void ZentrovaAnimationActivator::DoAnimateWithoutDelay() {
    PlayAll([this](ZentrovaMultiAnimator& m) { m.AnimateWithoutDelay(&gameObject()); });
}

void ZentrovaAnimationActivator::DoAnimateBackwardsWithoutDelay() {
    PlayAll([this](ZentrovaMultiAnimator& m) { m.AnimateBackwardsWithoutDelay(&gameObject()); });
}

void ZentrovaAnimationActivator::DoAnimateBackwardsWithNewDelay(float newDelay) {
    PlayAll([this, newDelay](ZentrovaMultiAnimator& m) { m.AnimateBackwardsWithNewDelay(&gameObject(), newDelay); });
}

}  // namespace Zentrova::Framework
