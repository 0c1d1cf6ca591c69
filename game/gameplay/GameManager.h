#pragma once
#include <chrono>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"
#include "engine/core/SceneService.h"
#include "game/gameplay/GameMode.h"

namespace Engine {
template <class T>
class Fields;
class RigidBody;
}  // namespace Engine

namespace Zentrova::Torvella::Level {
class ChunksManager;
}

namespace Zentrova::Torvella::Gameplay {

// Owns one run from the tap that starts it to the reset that clears the
// tower: taps to jumps, the time scale of the mode, the end-of-run records and
// events, the camera pull-out and the reset chain ending in "OnGameEnd".
class GameManager : public Engine::Component {
public:
    static inline Engine::SceneService<GameManager> instance;

    // Where the run is between its start and the end of the reset chain.
    enum class Phase { Idle, Running, Ending, Resetting };

    Engine::Weak<Engine::GameObject> playerGO;
    int theme = 1;
    Engine::Curve stackFallAnimation;
    bool platformsShouldFall = false;
    bool stopOnCollision = true;
    int endlessLevelNumber = 0;
    float PerfectJumpPrecision = 0.025f;
    int levelNumber = 100;
    int cachedLevelNumber = 0;
    int currentPlatformsCount = 0;
    float gameStartedTime = 0;
    bool gameStarted = false;
    Engine::RigidBody* rb = nullptr;
    Level::ChunksManager* chunksManager = nullptr;
    glm::vec3 cameraStartingPosition{0.0f};
    glm::vec3 playerStartingPosition{0.0f};
    glm::quat playerStartingRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat cameraStartingRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool endlessMode = false;
    bool firstRun = true;
    bool firstOpen = true;
    float resetTime = 2;
    float reviveResetTime = 3;
    bool challengesEnabled = false;
    bool currencyEnabled = false;
    int currencyRangeMin = 5, currencyRangeMax = 8;
    std::string currencyObject;  // template name
    float currencyVerticalOffset = 2.5f;
    int StartCurrency = 75;
    GameMode gameMode = GameMode::Standard;
    std::string fireworks;  // template name, may be empty
    glm::vec3 fireworksPosition{0.0f, 0.0f, 12.0f};
    float levelCompleteTime = 5;
    int levelCompleteReward = 20;
    bool clearedGame = false;
    bool forceQuit = false;
    float lastInterstitialTime = 0;
    float interstitialMinTime = 30;
    int minRunsForInterstitial = 5;
    bool enableSafeArea = false;
    // The fields content/scene.json sets ("managers"/"GameManager").
    static const Engine::Fields<GameManager>& AuthoredFields();

    // The statistics' marker for a reward carried as an event's second argument.
    static constexpr int kRewardCode = 492876847;

    // The saved preset levels ("Levels"), kept as stored for the level manager.
    std::optional<std::string> levelsRecord;

    static constexpr bool enableScoreZones = true;
    static constexpr bool enableFeverMode = true;
    static constexpr bool enableThemeSelection = true;

    // A figure factory: makes a fresh figure as the menu does between runs.
    // Used when no menu is there to do it.
    std::function<void()> recreateFigure;

    void GameStart();
    void DelayedGameStart();
    void GameStartLevel();
    void GameStartInit();
    void HandleTouch();
    bool IsPointerOverUIObject() const;
    void UpdateTimeScale(bool menu);
    float GetTimeScaleMode() const;
    float GetTimeMod() const;
    void GameOver(bool instant);
    void runCompleted();
    void exitRun();
    void unhideButton();
    void doReset();
    void delayedReset();
    void restartLevel();
    void SetFrozen(bool frozen);
    bool isEndless() const { return gameMode == GameMode::Standard; }
    bool isGameStarted() const { return gameStarted; }
    bool CurrencyEnabled() const { return currencyEnabled && !currencyObject.empty(); }
    void CheckDates();
    int GetCurrentDay() const;
    void OnAddTotalRunCounter(int) {}

    // The end-of-run routes: the main menu (or, with no menu, a fresh figure)
    // and the level select.
    void ShowMainMenu();
    void ShowLevelSelect();

    Phase phase() const { return phase_; }

    // Whole days from 0001-01-01 to the local date of `when`.
    static int DayNumber(std::chrono::system_clock::time_point when);
    // "PPTodayTime" as stored: microseconds since the epoch, as decimal digits.
    static std::string EncodeDate(std::chrono::system_clock::time_point when);
    static bool DecodeDate(const std::string& text, std::chrono::system_clock::time_point& out);

protected:
    void Awake() override;
    void Start() override;
    // Taps and Left Shift, before the frame's physics steps: a jump starts moving
    // in the frame its tap arrives.
    void InputUpdate() override;
    void OnDestroy() override;

private:
    void RecordEndlessRun(int score);
    bool TapThisFrame() const;
    void TakeFigure();

    Phase phase_ = Phase::Idle;
};

}  // namespace Zentrova::Torvella::Gameplay
