#pragma once
#include "modules/challenge/ChallengeView.h"

namespace Zentrova::Module::Challenge {

// A view that only writes the log: what the chain shows when no other view exists.
class ChallengeDebugView : public ChallengeView {
public:
    void ToggleEnabled(bool value) override;
    void ToggleSkipButton(bool value) override;
    void SetProgress(int challengeProgress, int challengeTarget, bool instant) override;
    void SetChallenge(const std::string& challengeText, int challengeNumber) override;
    void ShowInGameChallengeComplete() override;
    void ShowChallengeComplete() override;
    void ShowAllChallengesComplete() override;
};

}  // namespace Zentrova::Module::Challenge
