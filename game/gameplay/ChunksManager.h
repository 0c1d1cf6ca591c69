#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"
#include "engine/core/SceneService.h"
#include "game/gameplay/PlatformValues.h"

namespace Engine {
template <class T>
class Fields;
class GameObject;
class TextMesh;
}  // namespace Engine

namespace Zentrova::Torvella::Level {

class Platform;
class CurrencyObject;

// One block of a preset level as the spawner builds it: the arrival gap before
// it, its speed and its side (+1 from the right, -1 from the left).
struct PresetPlatform {
    float speed = 90;
    float interval = 0;
    int direction = 1;
    bool fireball = false;
};

// Builds the tower of a run, keeps its schedule and score, and grows it in the
// endless mode. Lives on the game manager's object.
class ChunksManager : public Engine::Component {
public:
    static inline Engine::SceneService<ChunksManager> instance;

    Engine::Weak<Engine::GameObject> chunksContainer;
    float timescaleIncrease = 0.01f;
    Engine::Weak<Engine::TextMesh> scoreCounter;
    float lowSpeed = 90, highSpeed = 120;
    float lowInterval = 1.2f, highInterval = 1.6f;
    int lowClusterSize = 1, highClusterSize = 3;
    float platformStartDistance = 20;
    int levelNumber = 0;
    float gameStartedTime = 0;
    float gameTime = 0;
    int theme = 1;
    std::vector<int> order;
    int totalOrderCount = 0;
    float currentPlatformY = 0;
    Engine::Bounds currentPlatformsBounds;
    int currentPlatformsCount = 0;
    int highScore = 0;
    float averageScore = 0;
    int todayScore = 0;
    int previousScore = 0;
    int currentPlatformDirection = 1;
    float landHeight = 0;
    float lastDirection = -1;
    float lastPlaced = -1;
    Engine::Curve blockFlashCurve = Engine::Curve::Linear(0, 1, 1, 0);
    float blockFlashDuration = 0.5f;
    float disableRenderingAbovePlayerY = 3;
    // The fields content/scene.json sets ("managers"/"ChunksManager").
    static const Engine::Fields<ChunksManager>& AuthoredFields();
    std::vector<int> _maxSlices;
    std::vector<Engine::Weak<Engine::GameObject>> currentPlatforms;
    int nextCoin = 0;
    std::optional<std::vector<PresetPlatform>> levelData;
    float globalNextInterval = 0, globalCurrentHitTime = 0, globalLastDelay = 0;
    std::deque<float> speedValues, intervalValues, directionValues;
    std::vector<PlatformValues> pValuesList;
    std::vector<PlatformValues> presetValuesList;
    int towerSize = 0;

    int Score() const { return _score; }
    void SetScore(int value);

    void InitValues(float ignored = 0);
    void StartGame();
    void GameOver();
    void SetFrozen(bool value);
    void removeOldRun();
    void DoReset() { removeOldRun(); }
    bool completionCheck(int idx);
    void platformOnPlace(Platform& block);
    void setCurrentPlatformDirection(int direction) { currentPlatformDirection = direction; }
    int recursiveGetPlatformDirection(int idx) const;
    int getPlatformDirection(int idx) const { return recursiveGetPlatformDirection(idx); }
    int getCurrentPlatformDirection() const;
    bool isLastPlatform(int idx) const { return idx == static_cast<int>(currentPlatforms.size()); }
    Engine::Bounds calculateContainerBoundsEndless() const;
    Engine::Bounds calculateContainerBounds() const;
    Engine::Bounds getCurrentBounds() const { return currentPlatformsBounds; }
    void incrementYPosition() { currentPlatformY += 1; }
    void AddPlatform() { AddPlatform2(); }
    void AddPlatform2();
    void Revive();

    // Cluster tables: c copies of one drawn value; directions alternate by cluster.
    std::vector<float> createParamTable(float min, float max);
    std::vector<float> createDirectionTable();
    void calculateJumpIntervals();
    void calculateJumpIntervalsPreset(float timeScale);

    // The block of the current run with this idx (1 = lowest), or null.
    Platform* PlatformAt(int idx) const;
    int PlatformCount() const { return static_cast<int>(currentPlatforms.size()); }
    // Highest block placed so far in the run (0 = none).
    int LandedIndex() const { return static_cast<int>(landHeight); }

    // The spawner's schedule clock: seconds of unfrozen physics steps. Blocks
    // that wait register a wake time on it and are woken in start order.
    double scheduleClock() const { return clock_; }
    void ScheduleWake(Platform& block);
    // Destroys an object after a delay (pickup bursts that left their coin).
    void DestroyLater(Engine::GameObject& object, float seconds);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    struct Wake {
        double at;
        int idx;
        Engine::Weak<Platform> block;
    };
    void RefillTables();
    Engine::GameObject* CreateBlock(const std::string& templateName, int idx, float side);
    void MaybePlaceCoin(Engine::GameObject& block);
    void PrepareBlock(Engine::GameObject& block);
    void UpdateVisibility(bool force);
    bool CurrencyOn() const;
    bool StandardMode() const;
    std::string ThemeName() const;
    std::vector<std::string> StackObjects() const;
    Engine::GameObject* Container();

    int _score = 0;
    double clock_ = 0;
    std::vector<Wake> wakes_;  // min-heap on (at, idx)
    std::vector<Engine::Weak<CurrencyObject>> coins_;
    size_t shownBlocks_ = 0;
    size_t shownCoins_ = 0;
    bool frozenAll_ = false;
    bool gameOver_ = false;
};

}  // namespace Zentrova::Torvella::Level
