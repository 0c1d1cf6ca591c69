#pragma once
#include "engine/core/Component.h"

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Torvella::Gameplay {

// Ends the "OnGameEnd" chain: back to the level select after a preset level,
// to the main menu (and the rating prompt's count) after an endless run.
class EndGameEvent : public Engine::Component {
public:
    void OnGameEnd(const Zentrova::Framework::Events::GameEventArgs& args);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    bool subscribed_ = false;
};

}  // namespace Zentrova::Torvella::Gameplay
