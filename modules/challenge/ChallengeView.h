#pragma once
#include <string>

#include "engine/core/Component.h"

namespace Zentrova::Module::Challenge {

// Base of everything that shows the chain (the menu bar, the popups, the log view). The
// controller calls these as the chain moves; a view may also follow two events of its
// own choosing: one that shows or hides it, one that shows or hides its skip button.
class ChallengeView : public Engine::Component {
public:
    std::string viewEnabledToggleEvent;
    std::string skipButtonToggleEvent;

    const std::string& GetViewEnabledEvent() const { return viewEnabledToggleEvent; }
    const std::string& GetSkipButtonEvent() const { return skipButtonToggleEvent; }

    virtual void ToggleEnabled(bool) {}
    virtual void ToggleSkipButton(bool) {}
    virtual void SetProgress(int /*challengeProgress*/, int /*challengeTarget*/, bool /*instant*/) {}
    virtual void SetChallenge(const std::string& /*challengeText*/, int /*challengeNumber*/) {}
    virtual void ShowInGameChallengeComplete() {}
    virtual void ShowChallengeComplete() {}
    virtual void ShowAllChallengesComplete() {}
};

}  // namespace Zentrova::Module::Challenge
