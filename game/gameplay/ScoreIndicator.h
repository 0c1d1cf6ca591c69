#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
class MeshRenderer;
class TextMesh;
}  // namespace Engine

namespace Zentrova::Torvella::Gameplay {

// One marker on the tower at the height where the run's score will equal a remembered
// score (the high score, the average, today's best, the previous run, a goal). It
// glides to its height, hides while a menu is open or while it stands too close to a
// marker of higher rank, and celebrates when the figure passes it: a burst, a popup,
// the kind's sound, a cheer and a vibration.
class ScoreIndicator : public Engine::Component {
public:
    enum class IndicatorStat {
        HighScore = 0,
        AverageScore = 1,
        PreviousScore = 2,
        TodaysBest = 3,
        LevelGoal = 4,
        FixedGoal = 5,
        LevelProgression = 6,
    };

    explicit ScoreIndicator(IndicatorStat kind = IndicatorStat::HighScore);

    // Every live marker by kind (one per kind).
    static std::map<IndicatorStat, Engine::Weak<ScoreIndicator>> indicators;

    IndicatorStat indicatorStat;
    float Score = 0;     // target height
    float RawScore = 0;  // the marker's value
    bool ScoreAchieved = false;
    // The burst played on passing (its particle systems, children included).
    Engine::Weak<Engine::GameObject> AchieveParticles;
    // The popup shown on passing (optional) and its text; "[value]" becomes the goal.
    Engine::Weak<Engine::TextMesh> IndicatorText;
    std::string IndicatorTextString;
    // A template created under the main camera on passing (optional).
    std::string Fireworks;
    bool resetWhenActive = false;
    // The label beside the marker's bar: prefix and value ("BEST 120").
    Engine::Weak<Engine::TextMesh> valueLabel;
    std::string labelPrefix;

    float YPos() const { return _ypos; }
    // Moves the marker to world (0, value, -8.7); -1 means hidden.
    void SetYPos(float value);

    float GetScore() const { return GetScore(indicatorStat); }
    static float GetScore(IndicatorStat kind);
    float GetScoreHeight() const;
    bool GetScoreComparedToPrevious() const;
    bool AppropriateGameMode() const;
    void Refresh();
    void ForceReset();
    void InvokeReuse();
    // Armed again for a new run (the climb's marker keeps its own re-arming).
    void Rearm();
    void PlayParticles();
    float DisplayGetScore() const;

    static int GetPriority(IndicatorStat kind);
    // Empty for kinds without a sound.
    static std::string GetIndicatorSoundName(IndicatorStat kind);
    // Score points (true) or block heights (false).
    static bool IsScoreKind(IndicatorStat kind);
    static std::string KindName(IndicatorStat kind);

    // Whether its visible part is shown.
    bool Shown() const;
    bool SpritesOn() const { return spritesOn_; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void Hide();
    void UpdateLabel();
    void SetSprites(bool on);
    bool IsPassedNow(bool c) const;
    void OnPassed();
    void ShowPopup();
    Engine::GameObject* Child() const;

    std::vector<Engine::Weak<Engine::MeshRenderer>> _spriteRenderers;
    std::vector<Engine::Weak<Engine::TextMesh>> _spriteTexts;
    Engine::Weak<Engine::GameObject> _child;
    float _ypos = -1;
    bool spritesOn_ = true;
};

}  // namespace Zentrova::Torvella::Gameplay
