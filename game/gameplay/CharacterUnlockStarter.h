#pragma once
#include <cstdint>

#include "engine/core/Component.h"

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Torvella::Gameplay {

// After a completed challenge, the next end of a run presents a random character
// unlock: the end-of-run chain waits while the unlock overlay shows it and goes on
// (to the menu) when it closes. When nothing can be unlocked the run ends as usual and
// the prompt waits; with no overlay to show it, the character is unlocked and the run
// ends as usual.
class CharacterUnlockStarter : public Engine::Component {
public:
    bool OpenPrompt = false;

    void OnChallengeCompleted(const Zentrova::Framework::Events::GameEventArgs& args);
    void OnGameEnd(const Zentrova::Framework::Events::GameEventArgs& args);

protected:
    // Subscribes on creation, so it stands before the other end-of-run router
    // of the same priority, which subscribes on its first frame.
    void Awake() override;
    void OnDestroy() override;

private:
    void PassOn(const Zentrova::Framework::Events::GameEventArgs& args);
    bool subscribed_ = false;
    // Counts held chains: only the latest one is passed on.
    uint64_t held_ = 0;
};

}  // namespace Zentrova::Torvella::Gameplay
