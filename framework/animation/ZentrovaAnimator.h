#pragma once
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "framework/animation/ZentrovaAnimation.h"
#include "framework/animation/ZentrovaAnimationWrapper.h"

namespace Zentrova::Framework {

// Plays one animation entry on a scene object: works out its two ends from the
// object's state (the set-up), plays it forwards or backwards with or without its
// delay, loops it, chains the animators listed in the entry before and after it, and
// stops and resets it. Routines run on this component, so they stop when it is
// disabled and end with it.
//
// The entry is given at construction (AddComponent<ZentrovaAnimator>(entry, "Intro")),
// because the set-up of a new animator runs as soon as its object is active.
class ZentrovaAnimator : public ZentrovaAnimation {
public:
    ZentrovaAnimator();
    explicit ZentrovaAnimator(WrapperPtr wrapper, std::string id = {});

    WrapperPtr animationWrapper;
    bool isLoaded = false;
    bool hasBeenCalled = false;
    glm::vec4 animationColor{1.0f};
    std::string animationId;
    bool isWrapperFolded = false;
    // This animator's own step wait (scaled seconds), used by its delay sequence.
    float stepWait = 0.01f;

    void DoAnimate() override;
    void DoAnimateBackwards() override;
    void DoAnimateWithoutDelay() override;
    void DoAnimateBackwardsWithoutDelay() override;
    void DoAnimateBackwardsWithNewDelay(float delay) override;

    // The set-up: the entry's ends from the object's current state.
    void SetAnimationData(ZentrovaAnimationWrapper& wrapper);
    // The central play; a null entry means this animator's own.
    void DOAnimate(bool animateWithDelay, bool isBackwards, float overrideDelay = 0, bool isOverrideDelay = false,
                   WrapperPtr wrapper = nullptr);
    bool StopAnimation(WrapperPtr wrapper = nullptr);
    void ResetAnimation(WrapperPtr wrapper = nullptr);
    void Reset(bool backwards);
    void MultiLerpDisable(WrapperPtr wrapper);
    void StopSequences(std::vector<Engine::RoutineHandle>& list);
    // Called by every routine at its end: loops, then the finish chain and event.
    void FinishAnimation(WrapperPtr wrapper, bool isBackwards);

    // Internal steps, public for the multi-animator and for tests.
    Engine::Routine LerpWithDelay(bool isBackwards, WrapperPtr wrapper, float delay);
    void StartAnimating(bool isBackwards, WrapperPtr wrapper);
    void DoLoop(bool withDelay, bool isBackwards, WrapperPtr wrapper = nullptr);
    void DoPositionAnimation(bool isBackwards, const WrapperPtr& wrapper);
    void DoRotationAnimation(bool isBackwards, const WrapperPtr& wrapper);
    void DoColorAnimation(bool isBackwards, const WrapperPtr& wrapper);
    void DoFadeAnimation(bool isBackwards, const WrapperPtr& wrapper);
    void DoHueShiftAnimation(bool isBackwards, const WrapperPtr& wrapper);
    void DoColorShiftAnimation(bool isBackwards, const WrapperPtr& wrapper);

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Record(const WrapperPtr& wrapper, Engine::Routine routine);
    static bool CanPlay(const ZentrovaAnimationWrapper& wrapper);
};

}  // namespace Zentrova::Framework
