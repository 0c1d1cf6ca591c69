#pragma once
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

// A split-test reaction: interstitials at most every 30 s and only after 3 runs. It
// waits for the game (its manager may be built after this reaction runs) and sets the
// limits once.
class InterstitialSplitTest : public Engine::Component {
public:
    static constexpr float kMinSeconds = 30;
    static constexpr int kMinRuns = 3;
    bool applied() const { return applied_; }

protected:
    void OnEnable() override;
    // Disabling stops the wait; enabling again starts it anew.
    void OnDisable() override { waiting_ = false; }

private:
    Engine::Routine WaitForGame();
    bool applied_ = false;
    bool waiting_ = false;
};
