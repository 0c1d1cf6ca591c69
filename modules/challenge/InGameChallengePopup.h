#pragma once
#include "engine/core/Object.h"
#include "modules/challenge/ChallengeView.h"

namespace Engine {
class Text;
}
namespace Zentrova::Framework {
class ZentrovaAnimator;
}

namespace Zentrova::Module::Challenge {

// The banner that tells the player during a run that the challenge's target is reached:
// its first child shows with a sound and a buzz, moves in, and after its move out goes
// again. Nothing shows when the target is reached outside a run.
class InGameChallengePopup : public ChallengeView {
public:
    Engine::Weak<Framework::ZentrovaAnimator> moveInAnimation;
    Engine::Weak<Framework::ZentrovaAnimator> moveOutAnimation;
    bool disableOnAnimationComplete = false;
    float disableAfterTime = 7.5f;
    // Where the reached challenge's description goes, when the banner has one.
    Engine::Weak<Engine::Text> description;

    void ToggleEnabled(bool value) override;
    void ShowInGameChallengeComplete() override;
    void DelaySecond();
    void DelayDisable();
    bool IsShowing() const;

protected:
    void Start() override;
    void Update() override;

private:
    Engine::GameObject* Banner() const;
    bool hideNextFrame_ = false;
};

}  // namespace Zentrova::Module::Challenge
