#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/level/Level.h"
#include "game/level/LevelSettings.h"

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Torvella::Themes {
class Theme;
}

namespace Zentrova::Torvella::LevelManager {

// Holds the preset levels, makes one active for the run (its mode, its blocks,
// its theme), and remembers which levels were completed, one saved flag per
// level. The run reaches it as its ILevels.
class LevelManager : public Engine::Component, public Gameplay::ILevels {
public:
    static inline Engine::SceneService<LevelManager> instance;

    std::shared_ptr<const Level::LevelSettings> levelSettings;
    bool activeDataSet = false;
    Level::LevelCategory ActiveCategory;
    std::shared_ptr<const Level::LevelData> ActiveLevelData;
    int ActiveCategoryID = 0;
    int ActiveLevelID = 0;
    std::vector<std::vector<bool>> levelsComplete;
    // The towers the game keeps under "Levels", read on the first frame.
    std::vector<Level::Level> levels;

    // Makes the level active: the game manager's mode, the spawner's next
    // tower and the category's theme.
    void StartGameWithLevelSettings(const Level::LevelCategory& category, std::shared_ptr<const Level::LevelData> data);
    // The same with the active level, or with the first level of the first
    // category when none was made active.
    void StartGameWithLevelSettings();

    void LoadLevelsCompleted();
    void SaveLevelsCompleted();
    void SaveLevelCompleted(int category, int level, bool status);
    // The game manager, after a completed preset tower.
    void ActiveLevelCompleted() override;
    bool GetLevelCompleted(int category, int level) const;
    int CategoryGetLevelCount(int category) const;
    int CategoryGetLevelCompletedCount(int category) const;
    bool CategoryGetComplete(int category) const;
    int TotalGetLevelCount() const;
    int TotalGetLevelCompletedCount() const;
    // Nothing is reported anywhere yet; they only find the level and log it.
    void SendLevelCompletedAnalytics();
    void SendLevelFailedAnalytics();

    // What a level tile does: makes level `level` of `category` (both from 0)
    // active and starts it. False, with an error line, when there is no such
    // level or a run is not over yet.
    bool StartLevel(int category, int level) override;
    // "CATEGORY:LEVEL": the category by name (any case), the level counted from 1.
    bool ParseLevelOption(std::string_view option, int& category, int& level, std::string& error) const;
    static bool ParseLevelOption(const Level::LevelSettings* settings, std::string_view option, int& category,
                                 int& level, std::string& error);
    // Starts the level once the scene runs (for the command line).
    void StartLevelWhenRunning(int category, int level);
    bool LevelStartPending() const override { return pending_.has_value(); }

    // Whether the current (or last) run plays a preset level, also a level of
    // a Standard category: such a run is neither endless nor part of the climb.
    bool PlayingPresetLevel() const override;

    // Whether the run going on or just over has topped its tower (also after
    // the reset that clears the game manager's clearedGame).
    static bool TowerTopped();

    // The save key of one completion flag: "Torvella_LevelComplete_<category>_<level>".
    static std::string CompleteKey(int category, int level);

    // What the run asks.
    void ActivateCurrentLevel() override { StartGameWithLevelSettings(); }
    bool ActiveLevelCompletedBefore() const override;
    void ReportLevelFailed() override { SendLevelFailedAnalytics(); }
    float SlowTimeScale() const override;
    float FastTimeScale() const override;
    std::string FireParticlesTemplate() const override;
    std::string FireballTemplate() const override;
    int ActiveLevelHeight() const override;
    std::string LevelName(int category, int level) const override;

protected:
    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnGameStart(const Framework::Events::GameEventArgs& args);
    void RestoreEndlessTower();
    Engine::Routine StartWhenRunning();
    void LoadSavedLevels();
    bool ValidLevel(int category, int level) const;
    void ApplyTheme(const std::shared_ptr<Themes::Theme>& theme);
    void BackToIdle();

    std::optional<std::pair<int, int>> pending_;
    bool standardPresetRun_ = false;
    bool subscribed_ = false;
    // The game manager's endlessLevelNumber while a Standard preset tower runs.
    std::optional<int> endlessAhead_;
    std::shared_ptr<Themes::Theme> themeBeforeLevels_;
    bool presetRunSeen_ = false;
    bool runSeen_ = false;
};

}  // namespace Zentrova::Torvella::LevelManager
