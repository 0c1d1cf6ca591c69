/*
 * Moves one block of the tower from its waiting place at the side to its final yaw of 180 degrees.
 * A block is initialized, registered with the spawner's schedule, set off, swung by a routine and
 * then reported back to the spawner as in place. A landing or a game over cuts the swing short by
 * clearing canMove, which the routine checks each frame while not frozen. Fireballs ignore that
 * flag and carry on through the tower.
 */
#include "game/gameplay/Platform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/CurrencyObject.h"
#include "game/gameplay/GameManager.h"

namespace Zentrova::Torvella::Level {

using Gameplay::GameManager;

namespace {
// Shortest signed turn, in the range above -180 up to 180. From 350 to 10, fmod gives -340 and the
// correction makes it 20.
float DeltaAngle(float from, float to) {
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}
float LerpAngle(float from, float to, float u) {
    return from + DeltaAngle(from, to) * std::clamp(u, 0.0f, 1.0f);
}
}  // namespace

void Platform::Awake() {
    if (!rb) rb = GetComponent<Engine::RigidBody>();
}

void Platform::Start() {
    if (!renderers_.empty())
        if (const auto& shared = renderers_.front()->sharedMaterial())
            shared->SetFloat("_UVOffset", Engine::Random::Global().Value());
    GameManager* gm = GameManager::instance;
    // Without a manager the factor is the inverse of the time scale, with a floor that keeps a
    // scale of 0 from dividing by zero.
    timeMod = gm ? gm->GetTimeMod() : 1.0f / std::max(time().timeScale(), 1e-4f);
    // Start and initialize can come in either order. Whichever finds the block both started and
    // movable schedules it, so timeMod is set before the block is scheduled from here.
    started_ = true;
    if (canMove && !scheduled_ && !animating) Schedule();
}

void Platform::OnDestroy() {
    renderers_.clear();
}

void Platform::Schedule() {
    if (ChunksManager* spawner = ChunksManager::instance) spawner->ScheduleWake(*this);
}

// Time since clockOrigin_ on the spawner's clock, scaled by timeMod; 0 while the block is not
// scheduled.
float Platform::timer() const {
    ChunksManager* spawner = ChunksManager::instance;
    if (!scheduled_ || !spawner) return 0.0f;
    return static_cast<float>((spawner->scheduleClock() - clockOrigin_) * timeMod);
}

void Platform::initialize(const PlatformValues& values, float runTimeAtCreation) {
    _platformValues = values;
    gameStartedTime = runTimeAtCreation;
    // Copied now, so a later change of the spawner's height does not affect a block still waiting
    // in Drop.
    if (ChunksManager* spawner = ChunksManager::instance) currentY = spawner->currentPlatformY;

    Engine::Transform& t = transform();
    glm::vec3 p = t.localPosition();
    t.SetLocalPosition(glm::vec3(p.x, 100.0f, 0.0f));
    startingPosition = t.localPosition();
    glm::vec3 e = t.localEulerAngles();
    // A direction of -1 gives -90, the yaw at which Swing begins for that direction.
    t.SetLocalEulerAngles(glm::vec3(e.x, values.Direction() * 90.0f, e.z));

    GameManager* gm = GameManager::instance;
    if (gm && gm->platformsShouldFall && values.DelayAfterLevelStart() > 0) {
        StartRoutine(Drop());
    } else {
        t.SetLocalPosition(glm::vec3(p.x, currentY, 0.0f));
        canMove = true;
        frozen = false;
        if (started_ && !scheduled_) Schedule();
    }
}

Engine::Routine Platform::Drop() {
    // Collisions stay off during the wait at height 100 and return only once the block is at its
    // own height.
    if (rb) rb->SetDetectCollisions(false);
    GameManager* gm = GameManager::instance;
    const float mod = gm ? gm->GetTimeMod() : 1.0f;
    co_await Engine::WaitSeconds{_platformValues.DelayAfterLevelStart() * mod};
    glm::vec3 p = transform().localPosition();
    transform().SetLocalPosition(glm::vec3(p.x, currentY, p.z));
    if (rb) rb->SetDetectCollisions(true);
    canMove = true;
    frozen = false;
    if (started_ && !scheduled_) Schedule();
}

// Creates the body on first need, kinematic and fully frozen until Swing loosens it. An existing
// body keeps its settings, and coins are armed on every call either way.
void Platform::EnsureBody() {
    if (!rb) rb = GetComponent<Engine::RigidBody>();
    if (!rb) {
        rb = gameObject().AddComponent<Engine::RigidBody>();
        rb->SetIsKinematic(true);
        rb->SetUseGravity(false);
        rb->SetConstraints(Engine::RigidbodyConstraints::FreezeAll);
        if (!GetComponent<Engine::BoxCollider>())
            gameObject().AddComponent<Engine::BoxCollider>(bodySize_)->SetCenter(bodyCenter_);
    }
    for (auto* coin : gameObject().GetComponentsInChildren<CurrencyObject>(true)) coin->ArmTrigger();
}

void Platform::SetOff() {
    // The animating check keeps a second call from starting another swing on the same block.
    if (!canMove || gameOver || animating) return;
    EnsureBody();
    animating = true;
    if (ChunksManager* spawner = ChunksManager::instance)
        spawner->setCurrentPlatformDirection(static_cast<int>(_platformValues.Direction()));
    swingRoutine_ = StartRoutine(Swing());
}

void Platform::SetYaw(float degrees, bool sweep) {
    glm::vec3 e = transform().localEulerAngles();
    transform().SetLocalEulerAngles(glm::vec3(e.x, degrees, e.z));
    // A sweeping turn leaves the body to follow the transform; otherwise the body's rotation is
    // set at once, as for the snap to 180.
    if (!sweep && rb) rb->SetRotation(transform().rotation());
}

void Platform::FreezeBody() {
    if (!rb) return;
    rb->SetVelocity(glm::vec3(0.0f));
    rb->SetAngularVelocity(glm::vec3(0.0f));
    rb->SetConstraints(Engine::RigidbodyConstraints::FreezeAll);
}

// Yaw from 0 up to but not including 360, taken from the forward vector. A yaw of -90 gives 270; a
// tiny negative angle can round to 360 when 360 is added, which the last check turns into 0.
float Platform::CurrentAngle() const {
    glm::vec3 f = transform().rotation() * glm::vec3(0.0f, 0.0f, 1.0f);
    float a = glm::degrees(std::atan2(f.x, f.z));
    if (a < 0) a += 360.0f;
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Engine::Routine Platform::Swing() {
    using C = Engine::RigidbodyConstraints;
    if (rb) rb->SetConstraints(C::FreezePositionY | C::FreezeRotationX | C::FreezeRotationZ);
    // The floor keeps the division by travel valid when the travel time is 0.
    const float travel = std::max(_platformValues.TimeToTravel(), 1e-4f);
    const float direction = _platformValues.Direction();
    float t = 0;
    swingTime_ = 0;
    while (t < travel) {
        // Time does not advance while frozen, so the swing resumes at the angle where it paused.
        if (frozen && !isFireball) {
            co_await Engine::NextFrame{};
            continue;
        }
        // Ends without reporting to the spawner; stop and MoveToFinalPosition make that report
        // themselves.
        if (!canMove && !isFireball) {
            FreezeBody();
            co_return;
        }
        // The body moves with the transform, sweeping what it meets.
        SetYaw(LerpAngle(90.0f, 180.0f, t / travel) * direction, true);
        // Advanced after the yaw is set, so the loop ends just short of 180 and the snap below
        // covers the rest. Halfway through, the yaw is 135 times the direction.
        t += time().deltaTime();
        swingTime_ = t;
        co_await Engine::NextFrame{};
    }
    if (!isFireball) {
        FreezeBody();
        // No direction is needed here, as 180 and -180 are the same yaw.
        SetYaw(180.0f, false);
        canMove = false;
        destinationReached = true;
        if (ChunksManager* spawner = ChunksManager::instance) spawner->platformOnPlace(*this);
        co_return;
    }
    // A fireball passes through the tower and leaves on the other side.
    secondRound = true;
    t = 0;
    while (t < travel) {
        // For direction 1 the yaw runs from -180, equal to 180, to -90, so the turn goes on the
        // same way for another 90 degrees.
        SetYaw(LerpAngle(180.0f, 90.0f, t / travel) * -direction, true);
        t += time().deltaTime();
        co_await Engine::NextFrame{};
    }
    gameObject().SetActive(false);
}

// The block is reported as in place before completion is checked; then x is set to targetX while
// height and depth stay.
void Platform::onPlayerJumped() {
    stop();
    completionCheck();
    glm::vec3 p = transform().localPosition();
    transform().SetLocalPosition(glm::vec3(targetX, p.y, p.z));
}

void Platform::stop() {
    if (rb) {
        rb->SetVelocity(glm::vec3(0.0f));
        rb->SetAngularVelocity(glm::vec3(0.0f));
    }
    if (ChunksManager* spawner = ChunksManager::instance) spawner->platformOnPlace(*this);
    if (!isFireball) canMove = false;
    destinationReached = true;
}

void Platform::completionCheck() {
    ChunksManager* spawner = ChunksManager::instance;
    if (spawner && spawner->completionCheck(idx))
        if (GameManager* gm = GameManager::instance) gm->runCompleted();
}

// Finishes the block without a swing. Clearing canMove also keeps an ordinary swing still under
// way from turning it further.
void Platform::MoveToFinalPosition() {
    Engine::Log::Info("MoveToFinalPosition! on instance:" + std::to_string(idx));
    EnsureBody();
    if (rb) {
        FreezeBody();
        SetYaw(180.0f, false);
    }
    canMove = false;
    destinationReached = true;
    if (ChunksManager* spawner = ChunksManager::instance) spawner->platformOnPlace(*this);
}

void Platform::GameOver() {
    canMove = false;
    // Outlasts canMove: SetOff still refuses the block if StartGame allows movement again.
    gameOver = true;
}

void Platform::StartGame() {
    canMove = true;
    frozen = false;
}

void Platform::Flash() {
    if (renderers_.empty()) return;
    ChunksManager* spawner = ChunksManager::instance;
    // A duration of 0 must not reach FlashRoutine, which divides by it.
    if (!spawner || spawner->blockFlashDuration <= 0) return;
    StopRoutine(flashRoutine_);
    flashRoutine_ = StartRoutine(FlashRoutine());
}

Engine::Routine Platform::FlashRoutine() {
    Engine::MeshRenderer* r = renderers_.front();
    Engine::Material* mat = nullptr;
    // An element ID of 0, or one at or beyond the material count, falls back to the renderer's
    // default material.
    if (mainMaterialElementID != 0 && mainMaterialElementID < static_cast<int>(r->materialCount()))
        mat = r->material(static_cast<size_t>(mainMaterialElementID));
    if (!mat) mat = r->material();
    ChunksManager* spawner = ChunksManager::instance;
    if (!spawner) co_return;
    // Duration and curve are copied once, so the flash no longer depends on the spawner after
    // this.
    const float duration = spawner->blockFlashDuration;
    const Engine::Curve curve = spawner->blockFlashCurve;
    float f = 0;
    for (;;) {
        f += time().deltaTime() / duration;
        // The clamp makes the last evaluation fall exactly on 1, so the curve's end value is what
        // stays on the material.
        float v = curve.Evaluate(std::clamp(f, 0.0f, 1.0f));
        mat->SetColor("_ColorAdditive", glm::vec4(v, v, v, v));
        co_await Engine::EndOfFrame{};
        if (f >= 1.0f) {
            co_await Engine::NextFrame{};
            break;
        }
    }
}

}  // namespace Zentrova::Torvella::Level
