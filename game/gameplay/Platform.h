#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "game/gameplay/PlatformValues.h"

namespace Engine {
class MeshRenderer;
class RigidBody;
}  // namespace Engine

namespace Zentrova::Torvella::Level {

class ChunksManager;

// One block of the tower. It waits beside the tower at its stack height until
// its planned start time, then swings about the tower axis from ±90° to 180°,
// where its body lies under the figure. The spawner wakes waiting blocks by
// schedule, so a waiting or resting block has no per-frame work at all.
class Platform : public Engine::Component {
public:
    int idx = 0;
    bool alreadyDoneChecking = false;
    Engine::RigidBody* rb = nullptr;
    bool canMove = false;
    bool frozen = false;
    bool gameOver = false;
    glm::vec3 startingPosition{0.0f};
    float currentLerpTime = 0;
    float currentY = 0;
    float gameStartedTime = 0;
    PlatformValues _platformValues;
    bool animating = false;
    float timeMod = 1;
    bool destinationReached = false;
    float targetX = 0;
    bool isFireball = false;
    bool secondRound = false;
    int mainMaterialElementID = 0;

    // The block's own clock in real seconds since it started waiting (kept by
    // the spawner's schedule rather than ticked per block).
    float timer() const;

    void initialize(const PlatformValues& values, float runTimeAtCreation);
    float GetDirection() const { return secondRound ? 0.0f : _platformValues.Direction(); }
    bool IsDestinationReached() const { return destinationReached; }
    void onPlayerJumped();
    void stop();
    void completionCheck();
    void MoveToFinalPosition();
    void SetFrozen(bool value) { frozen = value; }
    void GameOver();
    void StartGame();
    void Flash();

    // Rotation about the vertical axis in degrees, 0..360.
    float CurrentAngle() const;
    // Seconds of scaled time the swing has run, and whether it runs.
    float swingTime() const { return swingTime_; }
    bool IsSwinging() const { return animating && !destinationReached && canMove; }
    // Waiting for its start time (not yet set off, still able to).
    bool IsWaiting() const { return canMove && !animating && !gameOver; }
    // Whether this block was already counted as a placement this run.
    bool countedAsPlaced() const { return countedAsPlaced_; }

    // The spawner: the start time was reached.
    void SetOff();
    // Gives the block its kinematic body and box (and its coin its trigger).
    // A waiting block has none: it cannot touch anything beside the tower,
    // and a tall tower of bodies would weigh on every physics step.
    void EnsureBody();
    void SetBodyShape(const glm::vec3& size, const glm::vec3& center) {
        bodySize_ = size;
        bodyCenter_ = center;
    }
    // The schedule position of this block on the spawner's clock (seconds).
    double wakeAt() const { return wakeAt_; }

    const std::vector<Engine::MeshRenderer*>& renderers() const { return renderers_; }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend class ChunksManager;
    Engine::Routine Swing();
    Engine::Routine Drop();
    Engine::Routine FlashRoutine();
    void Schedule();
    void SetYaw(float degrees, bool sweep);
    void FreezeBody();

    std::vector<Engine::MeshRenderer*> renderers_;
    glm::vec3 bodySize_{3.0f, 1.0f, 3.0f};
    glm::vec3 bodyCenter_{0.0f, 0.5f, 8.7f};
    Engine::RoutineHandle swingRoutine_;
    Engine::RoutineHandle flashRoutine_;
    double clockOrigin_ = 0;  // spawner clock when the block started waiting
    double wakeAt_ = 0;
    bool started_ = false;
    bool scheduled_ = false;
    bool countedAsPlaced_ = false;
    float swingTime_ = 0;
};

}  // namespace Zentrova::Torvella::Level
