#pragma once
#include <array>

#include "engine/core/Object.h"
#include "framework/events/EventNames.h"
#include "framework/utility/Singleton.h"

namespace Zentrova::Framework {
class ZentrovaAnimator;
}

namespace Zentrova::Module::Challenge {

// Plays the completion screen in three stages while it is shown: 1 the challenge done,
// 2 the reward granted and the new challenge, 3 the way out, after which it notifies
// "challengeCompletedAnimationFinish" (the screen closes). With the chain exhausted
// there is no new challenge: stage 2 grants the reward and goes straight on to 3. A tap
// hurries stage 1 or 2 on once its animation has played.
class ChallengeCompletedAnimationStages : public Framework::Utility::Singleton<ChallengeCompletedAnimationStages> {
public:
    static constexpr std::string_view challengeAnimationFinish =
        Framework::Events::EventNames::challengeCompletedAnimationFinish;

    Engine::Weak<Framework::ZentrovaAnimator> stage1, stage2, stage3;
    float delay_before_2 = 0.8f;
    float delay_before_3 = 1.6f;
    // Each stage's length, measured the first time the screen shows.
    std::array<float, 3> durations{0.0f, 0.0f, 0.0f};
    bool canSkip = false;
    int stageID = 1;
    bool skipNextChallenge = false;
    bool isPlayingAnimation = false;

    void Click();
    void TriggerStage2();
    void TriggerStage3();
    void TriggerEnableSkip() { canSkip = true; }
    void AnimationFinished();

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

}  // namespace Zentrova::Module::Challenge
