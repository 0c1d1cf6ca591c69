#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventArgs.h"

namespace Engine {
class GameObject;
}

namespace Zentrova::Module::Challenge {

// The challenge end screen's link of the end-of-run chain ("OnGameEnd", after the
// new-best screen): after a run in which a challenge was completed it shows the
// completion screen and holds the chain until the screen closes; otherwise (or after a
// preset level) it passes the chain on at once. The next links route to the menus.
class ChallengeEndGameEventManager : public Engine::Component {
public:
    static constexpr int kChainPriority = Framework::Events::GameEndChain::ChallengeEndScreen;

    Engine::Weak<Engine::GameObject> endScreen;
    // A challenge was completed since the last end screen.
    bool OpenPrompt = false;

    void EnablePrompt(const Framework::Events::GameEventArgs& args);
    void OpenEndScreen(const Framework::Events::GameEventArgs& args);
    void CloseEndScreen(const Framework::Events::GameEventArgs& args);
    bool IsShowing() const;
    bool holdingChain() const { return holdingChain_; }

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void PassOn();
    bool subscribed_ = false;
    bool holdingChain_ = false;
    Framework::Events::GameEventArgs chainArgs_;
};

}  // namespace Zentrova::Module::Challenge
