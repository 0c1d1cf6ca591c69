#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "framework/animation/ZentrovaAnimation.h"
#include "framework/animation/ZentrovaAnimationWrapper.h"

namespace Zentrova::Framework {

class ZentrovaMultiAnimator;

// Starts the animations of several multi-animators on its own object: an object that
// pops in, fades and slides with the same shared templates as its siblings.
class ZentrovaAnimationActivator : public ZentrovaAnimation {
public:
    using customEvent = AnimationEvent;

    std::vector<Engine::Weak<ZentrovaMultiAnimator>> multiAnimations;
    // Values for the copies made for this object; 0 or less means the template's.
    float curveOffset = 0;
    float delay = 0;
    float duration = 0;
    bool OnEnabledForward = false;
    bool OnEnabledBackwards = false;
    customEvent OnStarted;
    customEvent OnFinished;
    WrapperPtr tempLerp;
    std::vector<WrapperPtr> tempLerps;

    void DoAnimate() override;
    void DoAnimateBackwards() override;
    void DoAnimateWithoutDelay() override;
    void DoAnimateBackwardsWithoutDelay() override;
    void DoAnimateBackwardsWithNewDelay(float delay) override;

    void LerpStarted() { OnStarted.Invoke(); }
    void LerpFinished() { OnFinished.Invoke(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

private:
    // Fresh copies for this object in tempLerps, then `play` on each multi-animator.
    template <class Play>
    void PlayAll(Play play);
};

}  // namespace Zentrova::Framework
