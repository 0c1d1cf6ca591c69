#pragma once
#include "engine/core/Object.h"
#include "modules/challenge/ChallengeView.h"
#include "modules/challenge/IChallengeEventHandler.h"

namespace Zentrova::Module::Challenge {

// Shows or hides its view by the event's first argument (a bool).
class ToggleViewEnabledEventHandler : public IChallengeEventHandler<ChallengeView*> {
public:
    void CreateEvent(ChallengeView* receiver) override { view = receiver; }
    void ExecuteEvent(const void*, const Framework::Events::GameEventArgs& args) override;
    Engine::Weak<ChallengeView> view;
};

// Shows or hides its view's skip button by the event's first argument (a bool).
class ToggleSkipButtonEventHandler : public IChallengeEventHandler<ChallengeView*> {
public:
    void CreateEvent(ChallengeView* receiver) override { view = receiver; }
    void ExecuteEvent(const void*, const Framework::Events::GameEventArgs& args) override;
    Engine::Weak<ChallengeView> view;
};

}  // namespace Zentrova::Module::Challenge
