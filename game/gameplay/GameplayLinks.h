#pragma once
#include <string>
#include <vector>

#include "engine/core/SceneService.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Publisher.h"

namespace Engine {
class GameObject;
}

namespace Zentrova::Torvella::Gameplay {

// The run reaches the managers of later features (level-by-level climb, preset
// levels, statistics, characters, split tests, screens, score markers, themes)
// through these small interfaces, which are services of the scene: a manager
// provides its interface when it wakes (Engine::Provide), and the registration ends
// when the manager is destroyed. While one is missing the run behaves as if that
// feature were switched off.

// The level-by-level climb.
class ILeveling {
public:
    virtual ~ILeveling() = default;
    virtual bool IsLevelingActive() const = 0;
    virtual bool IsStillAlive() const = 0;
    virtual void SetStillAlive(bool alive) = 0;
    virtual int GetAmountOfStacks() const = 0;
    virtual void ShowPanel() = 0;
    // The bar for the next tower of a climb that goes on.
    virtual void UpdateProgressBar() = 0;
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
    // Blocks of the active level, fireballs not counted (where its goal is); 0 when no
    // level is active.
    virtual int ActiveLevelHeight() const = 0;
    // Whether the current (or last) run plays a preset level, one of a Standard
    // category too.
    virtual bool PlayingPresetLevel() const = 0;
    // Starts level `level` of `category` (both from 0) between runs, as a level tile
    // does; false when there is no such level or a run is not over.
    virtual bool StartLevel(int category, int level) = 0;
    // A level asked for at launch has not started yet.
    virtual bool LevelStartPending() const = 0;
    // "Name:N", the level counted from 1, as the command line names it.
    virtual std::string LevelName(int category, int level) const = 0;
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
    // False when nothing was unlocked (the draw found nobody to give).
    virtual bool UnlockRandomCharacter(int category, bool show) = 0;
    // Whether an unlock asked to be shown is shown (the unlock overlay exists); the
    // overlay opens the next screen when it closes.
    virtual bool CanPresentUnlock() const = 0;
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
    // The main menu itself: shown (moving in counts), not moving out.
    virtual bool IsMainMenuOpen() const = 0;
    // Any menu over the playing field: the main menu, the level select, the character
    // menus (what hides the score markers).
    virtual bool IsAnyMenuOpen() const { return IsMainMenuOpen(); }
    // The run's taps go nowhere: the pause menu or a question is up.
    virtual bool BlocksRunInput() const { return false; }
    // What the main menu's start control does (Left Shift and the bots take it too):
    // closes the menus and starts an endless run. False when a run cannot start now.
    virtual bool StartRun() = 0;
    // Starts a preset level from the menu that is up, as its tile does; false when no
    // menu it can start from is ready.
    virtual bool StartLevel(int /*category*/, int /*level*/) { return false; }
    // Opens it unless it is open or on its way; during a climb that goes on it starts
    // the next tower instead.
    virtual void OpenMainMenu() = 0;
    // Closes it, and cancels an opening still on its way.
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
    // The offer on screen, as the autoplay bot plays it.
    virtual bool IsOfferOpen() const { return false; }
    // Open, past its first unresponsive moment and not waiting for a video.
    virtual bool CanWatchVideo() const { return false; }
    virtual void WatchVideo() {}
    virtual void RefuseOffer() {}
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

// The run's view of those services on the current scene. Each reads like a pointer:
//     if (GameplayLinks::screens) GameplayLinks::screens->ShowScore(score);
class GameplayLinks {
public:
    static inline Engine::SceneService<ILeveling> leveling;
    static inline Engine::SceneService<ILevels> levels;
    static inline Engine::SceneService<IStats> stats;
    static inline Engine::SceneService<ICharacters> characters;
    static inline Engine::SceneService<ISplitTests> splitTests;
    static inline Engine::SceneService<IScreens> screens;
    static inline Engine::SceneService<IRating> rating;
    static inline Engine::SceneService<IScoreMarkers> scoreMarkers;
    static inline Engine::SceneService<IRevive> revive;
    static inline Engine::SceneService<IThemeBlocks> theme;

    static bool LevelingActive() {
        ILeveling* l = leveling;
        return l && l->IsLevelingActive();
    }
    static bool StillAlive() {
        ILeveling* l = leveling;
        return l && l->IsStillAlive();
    }
    // The player's cohort as the platform's publisher answers it; empty without one.
    static std::string CohortName() {
        Engine::Platform* platform = Engine::FindService<Engine::Platform>();
        return platform ? platform->PublisherServices().CohortName() : std::string();
    }
};

}  // namespace Zentrova::Torvella::Gameplay
