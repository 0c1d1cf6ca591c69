#pragma once
#include "engine/core/Component.h"

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

// Counts the coins picked up in the current run for analytics; a death starts it again.
class AnalyticsTracker : public Engine::Component {
public:
    int currencyCollectedInRun = 0;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void OnCurrencyPickup(const Zentrova::Framework::Events::GameEventArgs& args);
    void OnDeath();
    bool subscribed_ = false;
};
