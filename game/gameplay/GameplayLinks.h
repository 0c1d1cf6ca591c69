#pragma once
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Zentrova::Torvella::Gameplay {

// The run reaches the managers of later features (level-by-level climb, preset
// levels, statistics, characters, split tests, screens, score markers, themes)
// through these small interfaces. Each manager plugs itself in when it exists
// and unplugs when it goes; while a slot is empty the run behaves as if that
// feature were switched off. Slots hold plain pointers: the owner must clear
// its slot before it is destroyed.

// The level-by-level climb.
class ILeveling {
public:
    virtual ~ILeveling() = default;
    virtual bool IsLevelingActive() const = 0;
    virtual bool IsStillAlive() const = 0;
    virtual void SetStillAlive(bool alive) = 0;
    virtual int GetAmountOfStacks() const = 0;
    virtual void ShowPanel() = 0;
    virtual void LevelUp() = 0;
    virtual void ResetProgressBar() = 0;
    virtual void UpdateIndicators() = 0;
    virtual void LevelProgress(int idx) = 0;
    // Score of one new highest block, and the extra shown on a perfect jump's text.
    virtual int BaseScore() const = 0;
    virtual int PerfectJumpScore() const = 0;
};

// Preset levels: the active level and its settings.
class ILevels {
public:
    virtual ~ILevels() = default;
    // Makes the active level (or the first one) current again: sets the game
    // manager's mode and hands its blocks to the spawner.
    virtual void ActivateCurrentLevel() = 0;
    virtual bool ActiveLevelCompletedBefore() const = 0;
    virtual void ActiveLevelCompleted() = 0;
    virtual void ReportLevelFailed() = 0;
    virtual float SlowTimeScale() const = 0;
    virtual float FastTimeScale() const = 0;
    // Template names; empty when the level settings have none.
    virtual std::string FireParticlesTemplate() const = 0;
    virtual std::string FireballTemplate() const = 0;
};

// Statistics.
class IStats {
public:
    virtual ~IStats() = default;
    virtual void SaveAllStatsAsyncDelay(float seconds) = 0;
    // False when no statistic has that name.
    virtual bool SetStatValue(const std::string& name, int value) = 0;
};

// Characters and their unlocks.
class ICharacters {
public:
    virtual ~ICharacters() = default;
    virtual void UnlockCharactersBasedOnUnlockRequirements() = 0;
    virtual bool CanUnlockRandomCharacter() const = 0;
    virtual void UnlockRandomCharacter(int category, bool show) = 0;
    // The character menu's "random character" choice, and giving the theme
    // builder a random character for a restarted level.
    virtual bool IsRandomCharacterSelected() const = 0;
    virtual void PickRandomCharacter() = 0;
};

// Split tests of the publisher.
class ISplitTests {
public:
    virtual ~ISplitTests() = default;
    virtual void OnGameStarted() = 0;
    virtual void OnGameFinished(bool levelComplete, float score) = 0;
};

// Screens and interface pieces the run talks to.
class IScreens {
public:
    virtual ~IScreens() = default;
    virtual bool IsMainMenuOpen() const = 0;
    virtual void OpenMainMenu() = 0;
    virtual void CloseMainMenu() = 0;
    virtual void OpenLevelSelect() = 0;
    virtual void OnLevelExit() = 0;
    virtual void ShowCurrencyPanel() = 0;
    virtual void ShowCurrencyReward(int amount) = 0;
    virtual void ShowPerfectCounter(int count) = 0;
    virtual void HidePerfectCounter() = 0;
    virtual void ShowScore(int score) = 0;
    // Whether the pointer at this window position is over an interface element.
    virtual bool IsPointerOverUI(float x, float y) const = 0;
    // Closes an end-of-run screen that waits for the player, as its continue
    // control does (the autoplay bot's way on); false when none is open.
    virtual bool ContinueFromEndScreen() { return false; }
};

// The rating prompt.
class IRating {
public:
    virtual ~IRating() = default;
    virtual void OnRateRequest() = 0;
};

// The second-chance offer after a failed landing.
class IRevive {
public:
    virtual ~IRevive() = default;
    // Whether an offer can be made now; without a revive feature the run ends.
    virtual bool CanOfferRevive() const = 0;
};

// The in-run score markers.
class IScoreMarkers {
public:
    virtual ~IScoreMarkers() = default;
    virtual void OnEnd() = 0;
};

// The current theme as the spawner needs it. Without one the spawner uses the
// "Block" template and theme 1.
class IThemeBlocks {
public:
    virtual ~IThemeBlocks() = default;
    virtual int ThemeIndex() const = 0;
    virtual std::string ThemeName() const = 0;
    // Block templates of the theme (`stackObjects`).
    virtual std::vector<std::string> StackObjects() const = 0;
    // Side templates; empty when the theme has none.
    virtual std::vector<std::string> LeftStackObjects() const = 0;
    virtual std::vector<std::string> RightStackObjects() const = 0;
    // A random template avoiding the previous pick, and one for a side.
    virtual std::string GetRandomThemeBlock() = 0;
    virtual std::string GetDirectionBlock(int direction) = 0;
    // Gives a new block the theme's block material.
    virtual void ApplyBlockMaterial(Engine::GameObject& block) = 0;
};

class GameplayLinks {
public:
    static ILeveling* leveling;
    static ILevels* levels;
    static IStats* stats;
    static ICharacters* characters;
    static ISplitTests* splitTests;
    static IScreens* screens;
    static IRating* rating;
    static IScoreMarkers* scoreMarkers;
    static IRevive* revive;
    static IThemeBlocks* theme;

    static bool LevelingActive() { return leveling && leveling->IsLevelingActive(); }
    static bool StillAlive() { return leveling && leveling->IsStillAlive(); }
    // Empties every slot (tests, scene teardown).
    static void ClearAll();
};

}  // namespace Zentrova::Torvella::Gameplay
