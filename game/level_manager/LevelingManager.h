#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"
#include "game/gameplay/GameplayLinks.h"

namespace Engine {
template <class T>
class Fields;
class GameObject;
class Slider;
class Text;
class TweenAnimation;
}  // namespace Engine

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Torvella::Gameplay {
class ScoreIndicatorOffset;
}

// The level-by-level climb: the endless mode as a ladder of short towers.
// Level n has stacksOnStart + stacksPerLevel * (n - 1) blocks; topping it
// raises and stores the level and the next tower starts with the score
// running on; a death ends the climb. Higher levels pay more per block and per
// perfect jump. Only players of the "LevelingProgression" cohort climb; for
// everyone else the manager stays inert and the endless mode is unchanged.
class LevelingManager : public Engine::Component, public Zentrova::Torvella::Gameplay::ILeveling {
public:
    static inline Engine::SceneService<LevelingManager> Instance;
    static constexpr std::string_view currentLevelSaveKey = "LevelingManager-currentLevelSaveKey";
    static constexpr std::string_view kCohort = "LevelingProgression";

    bool levelingActive = false;
    bool stillAlive = false;
    int currentLevel = 1;
    int stacksOnStart = 5;
    int stacksPerLevel = 2;
    Engine::Weak<Engine::GameObject> progressBarParent;
    Engine::Weak<Engine::Text> currentLevelText;
    Engine::Weak<Engine::Text> nextLevelText;
    Engine::Weak<Engine::Slider> levelSlider;
    // The panel's parts by path below the panel (content/levels/leveling_panel.json "parts").
    static const Engine::Fields<LevelingManager>& AuthoredFields();
    // Popups lifted while the panel shows; when none are given, the first
    // frame gathers every score popup of the scene.
    std::vector<Engine::Weak<Zentrova::Torvella::Gameplay::ScoreIndicatorOffset>> objectsToMove;
    float distanceToMove = 50;
    float increaseDuration = 0.1f;
    Engine::Weak<Engine::TweenAnimation> panelAnimation;
    Engine::Weak<Engine::TweenAnimation> levelupCircleAnimation;
    int pointsPerLevel = 25;
    int levelUpResetRange = 10;

    // On for the cohort, except while a preset level is played: a preset
    // tower, of a Standard category too, is never a step of the climb.
    bool IsLevelingActive() const override;
    bool IsStillAlive() const override { return stillAlive && IsLevelingActive(); }
    void SetStillAlive(bool alive) override { stillAlive = alive; }
    int GetAmountOfStacks() const override;
    int BaseScore() const override { return IsLevelingActive() ? currentLevel : 1; }
    int PerfectJumpScore() const override { return IsLevelingActive() ? currentLevel - 1 : 0; }
    int GetPointCount() const { return IsLevelingActive() ? pointsPerLevel * currentLevel : 50; }

    void LevelProgress(int value) override;
    void ShowPanel() override;
    void HidePanel();
    void LevelUp() override;
    void ResetProgressBar() override;
    void UpdateProgressBar() override;
    void UpdateIndicators() override;
    void DisableLeveling();

    // A stored level above this is taken for damage (its tower could not be built).
    static constexpr int kMaxLevel = 5000;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnGameStart(const Zentrova::Framework::Events::GameEventArgs& args);
    Engine::Routine AnimateBar(float to);
    void SetBar(float value);
    void WriteLevelNumbers();
    void LiftPopups(float offset);
    void HideNow();

    Engine::RoutineHandle barRoutine_;
    bool climbEnded_ = true;
};
