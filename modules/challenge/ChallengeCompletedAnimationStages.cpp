/*
 * Runs the completion screen as a chain of named delayed calls. Showing the screen schedules the
 * first stage and the move to the second; the later stages cancel their own pending call before
 * they schedule what follows, so a tap and a timer can both lead to a stage without running it
 * twice. stageID and canSkip decide whether a tap counts, and hiding the screen cancels whatever
 * is still waiting.
 */
#include "modules/challenge/ChallengeCompletedAnimationStages.h"

#include "engine/core/SceneService.h"
#include "engine/platform/Input.h"
#include "framework/animation/ZentrovaAnimator.h"
#include "framework/events/GameEventManager.h"
#include "framework/utility/ExtensionMethods.h"
#include "modules/challenge/ChallengeManager.h"

namespace Zentrova::Module::Challenge {

using Framework::ExtensionMethods;

namespace {
float Length(const Engine::Weak<Framework::ZentrovaAnimator>& stage) {
    const Framework::ZentrovaAnimator* a = stage.Get();
    return a ? ExtensionMethods::TotalDuration(a, true) : 0.0f;
}
void Play(const Engine::Weak<Framework::ZentrovaAnimator>& stage) {
    if (Framework::ZentrovaAnimator* a = stage.Get()) a->DoAnimate();
}
}  // namespace

void ChallengeCompletedAnimationStages::OnEnable() {
    stageID = 1;
    const ChallengeManager* manager = Engine::FindService<ChallengeManager>();
    skipNextChallenge = manager && manager->AllChallengesComplete();
    canSkip = false;
    // The initial zeros mean not measured yet; later shows reuse the stored lengths.
    if (durations[0] <= 0.01f) durations = {Length(stage1), Length(stage2), Length(stage3)};
    // Once the whole screen is on: the stages' animators wake after this component, and
    // each sets its starting look when it does.
    Invoke("PlayStage1", 0.0f, [this] { Play(stage1); });
    Invoke("TriggerStage2", durations[0] + delay_before_2, [this] { TriggerStage2(); });
    // With a 2 s first stage and the default 0.8 s delay, taps count from 2.0 s and stage 2 starts
    // by itself at 2.8 s.
    Invoke("TriggerEnableSkip", durations[0], [this] { TriggerEnableSkip(); });
    isPlayingAnimation = true;
}

void ChallengeCompletedAnimationStages::OnDisable() {
    isPlayingAnimation = false;
    CancelInvoke("PlayStage1");
    CancelInvoke("TriggerStage2");
    CancelInvoke("TriggerStage3");
    CancelInvoke("TriggerEnableSkip");
    CancelInvoke("AnimationFinished");
}

void ChallengeCompletedAnimationStages::Update() {
    const Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (input && input->TapThisFrame()) Click();
}

void ChallengeCompletedAnimationStages::Click() {
    if (!canSkip || !isPlayingAnimation) return;
    if (stageID == 1)
        TriggerStage2();
    else if (stageID == 2)
        TriggerStage3();
}

void ChallengeCompletedAnimationStages::TriggerStage2() {
    // A tap can arrive before the timer, and leaving the timer pending would invoke the reward
    // again.
    CancelInvoke("TriggerStage2");
    if (ChallengeManager* manager = Engine::FindService<ChallengeManager>())
        manager->InvokeChallengeReward(manager->GetChallengeNumber());
    // Stage 2 is passed over without playing, so stageID goes from 1 straight to 3.
    if (skipNextChallenge) {
        TriggerStage3();
        return;
    }
    Play(stage2);
    CancelInvoke("TriggerStage3");
    Invoke("TriggerEnableSkip", durations[1], [this] { TriggerEnableSkip(); });
    Invoke("TriggerStage3", durations[1] + delay_before_3, [this] { TriggerStage3(); });
    canSkip = false;
    stageID = 2;
}

void ChallengeCompletedAnimationStages::TriggerStage3() {
    Play(stage3);
    CancelInvoke("TriggerStage3");
    // Taps have no effect from here on: Click has no branch for stage 3.
    canSkip = false;
    stageID = 3;
    // The end of the last stage's animation.
    CancelInvoke("AnimationFinished");
    Invoke("AnimationFinished", durations[2], [this] { AnimationFinished(); });
}

void ChallengeCompletedAnimationStages::AnimationFinished() {
    Framework::Events::GameEventManager::Instance().Notify(challengeAnimationFinish);
}

}  // namespace Zentrova::Module::Challenge
