#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"

namespace Engine {
template <class T>
class Fields;
class Animator;
class Collider;
class RigidBody;
struct Collision;
}  // namespace Engine

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Torvella::Level {
class Platform;
}

namespace Zentrova::Torvella::Gameplay {

class CameraFollow;

// One stage of a perfect-jump streak: how many landings it lasts, the bonus
// of each perfect landing in it, and its burst effect.
struct PerfectJumpSequence {
    int JumpCount = 0;
    int Score = 0;
    std::string oldAnimation;
    std::string newAnimation;
    const std::string& Animation() const { return newAnimation; }

    // {"JumpCount", "Score", "newAnimation", "oldAnimation"}
    static const Engine::Fields<PerfectJumpSequence>& AuthoredFields();
};

// The figure on top of the tower: the scripted jump, the landing judgement
// (on the arriving block or hit by it), perfect-jump streaks with their bonus
// and fever mode, the eyes that look toward the next block, death and revive.
class Player : public Engine::Component {
public:
    static inline Engine::SceneService<Player> Instance;

    // What a failed contact leaves behind, for the revive.
    struct DeathContact {
        Engine::Weak<Engine::GameObject> object;
        Engine::Weak<Engine::Collider> collider;
        glm::vec3 point{0.0f};
        bool valid = false;
    };

    float collisionForce = 1500;
    std::vector<Engine::Weak<Engine::GameObject>> eyes;
    float eyeMaxAngle = 40;
    float eyeTransitionTime = 1;
    Engine::Curve eyeAnimationCurve = Engine::Curve::EaseInOut(0, 0, 1, 1);
    float jumpTransitionTime = 1;
    // Rises to the top at half time and falls back.
    Engine::Curve jumpAnimationCurve{{{0.0f, 0.0f, 0.0f, 4.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -4.0f, 0.0f}}};
    float jumpQueueTimeout = 0.2f;
    float jumpDelta = 1.3f;
    float perfectLenience = 0.48f;
    int perfectJumpStreakToVibrate = 11;
    // The figure's authored tuning (content/scene.json "player").
    static const Engine::Fields<Player>& AuthoredFields();
    Engine::RigidBody* rb = nullptr;
    bool canUpdate = false;
    bool iCanJump = true;
    float jumpDelay = 0.3f;
    Engine::Collider* c = nullptr;
    int lookDirection = 1;
    Engine::RoutineHandle changeEyeDirCoor, jumpCoor;
    bool immediateJump = false;
    Engine::Weak<CameraFollow> cameraFollow;
    std::vector<float> eyesPositions;
    float jumpTimer = 0;
    std::vector<Engine::Weak<Engine::GameObject>> activeEffects;
    int jumpCount = 0, perfectJumpCount = 0, currencyCount = 0;
    std::vector<PerfectJumpSequence> PerfectJumpSequences;
    std::vector<Engine::Weak<Level::Platform>> Platforms;
    std::string PerfectJumpBonusText;
    std::string FeverModeEffect;
    float PerfectLastJumpX = 0;
    int PerfectJumpCounter = 0;
    int PerfectJumpActiveSequence = 0;
    int PerfectJumpTotal = 0;
    bool enableFeverMode = false;
    Engine::Weak<Engine::GameObject> feverModeObject;
    bool disableForce = false;
    DeathContact deathContact;
    bool reviveUsed = false;
    bool waitingAfterRevive = false, waitingBeforeRevive = false;
    glm::vec3 startPosition{0.0f};
    glm::quat startRotation{1.0f, 0.0f, 0.0f, 0.0f};
    bool perfectJump = false;
    // Shared by every figure of a scene (a figure is made again for each run).
    struct EffectPool {
        Engine::Weak<Engine::GameObject> poolInstance, poolInstance1, poolInstance2;
        int lastID = -1;
    };
    static inline Engine::SceneLocal<EffectPool> effectPool;

    Engine::Animator* animator();

    void StartGame();
    void Jump();
    void runTimer();
    bool canJump() const { return iCanJump; }
    void forbidJumping() { iCanJump = false; }
    void ignoreImmediateJump();
    void DisablePlayer();
    void RunFinished();
    void ResetAnimation();
    void DisableFeverMode();
    void EnableFeverMode();
    bool HandlePerfectJump(Level::Platform& block);
    void Death(bool reset);
    bool IsWaitingBeforeRevive() const { return waitingBeforeRevive; }
    bool IsWaitingAfterRevive() const { return waitingAfterRevive; }
    void handleEyes(int idx, bool reverse);
    void ReviveSuccesful();
    void ReviveUnsuccesful();

    // The landing rules, reached from the contact callback.
    void Land(const Engine::Collision& contact);
    void onCollisionSuccess(Level::Platform& block, const Engine::Collision& contact);
    void onCollisionFailure(const Engine::Collision& contact, bool noPush);
    // A jump that ends where it began with no contact: lands on the block it stood
    // on (or on the ground) as a contact would.
    void LandWhereItStands();

    // Shared effect instances (one burst, two alternating texts).
    Engine::GameObject* InstantiatePool(const std::string& templateName, const glm::vec3& position,
                                        const glm::quat& rotation);
    Engine::GameObject* InstantiatePoolAlternate(const std::string& templateName, const glm::vec3& position,
                                                 const glm::quat& rotation, const std::string& text);

protected:
    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    void OnCollisionEnter(const Engine::Collision& collision) override;

private:
    Engine::Routine JumpMotion(float speed);
    Engine::Routine FeverSpin();
    Engine::Routine EyeMove(float target0, float target1);
    void ZeroVelocity();
    void LandingVibration();
    void SetHeight(float y);
    void CreatePools();
    void OnReviveAccepted(const Zentrova::Framework::Events::GameEventArgs& args);
    void OnReviveDeclined(const Zentrova::Framework::Events::GameEventArgs& args);
    bool RunGoing() const;

    Engine::Animator* animator_ = nullptr;
    Engine::RoutineHandle feverSpin_;
    // The block of the last landing; empty while on the ground.
    Engine::Weak<Level::Platform> standingOn_;
    bool subscribed_ = false;
};

}  // namespace Zentrova::Torvella::Gameplay
