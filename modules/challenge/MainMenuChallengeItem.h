#pragma once
#include "engine/core/Component.h"

namespace Zentrova::Module::Challenge {

// Shows its object exactly when challenges are on (or, with enableIfChallengesEnabled
// cleared, exactly when they are off): a menu entry that belongs to the chain.
class MainMenuChallengeItem : public Engine::Component {
public:
    bool enableIfChallengesEnabled = true;
    bool hasStarted = false;

protected:
    void Start() override;
    void OnEnable() override;

private:
    void Apply();
};

}  // namespace Zentrova::Module::Challenge
