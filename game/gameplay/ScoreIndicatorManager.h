#pragma once
#include "engine/core/Object.h"
#include "framework/utility/Singleton.h"
#include "game/gameplay/GameplayLinks.h"

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Torvella::Gameplay {

class ScoreIndicator;

// Keeps the step of the fixed goal (49, 99, 149, ... with the default step of 50) and
// puts it back at the start of every run.
class ScoreIndicatorManager : public Framework::Utility::Singleton<ScoreIndicatorManager>, public IScoreMarkers {
public:
    int ActivePointCount = 50;
    // The fixed-goal marker.
    Engine::Weak<ScoreIndicator> reusableIndicator;

    // The goal step: 50, or the climb's step per level while leveling is on.
    int PointCount() const;
    // After every reset (the game manager's reset chain).
    void OnEnd() override;
    // A new run (not the next tower of a climb) starts with every marker armed, also
    // when no menu was open in between to hide them.
    void OnGameStart(const Framework::Events::GameEventArgs& args);

    static constexpr int kDefaultPointCount = 50;
    // The climb's fixed-goal step per level, until the climb answers it itself.
    static constexpr int kPointsPerLevel = 25;

protected:
    void AwakeSingleton() override;
    void Start() override;
    void OnDestroy() override;
};

}  // namespace Zentrova::Torvella::Gameplay
