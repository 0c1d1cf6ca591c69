/*
 * Raises and tilts the camera as the tower grows, and pulls it back to frame the whole tower when
 * asked. goUp runs FollowMove; moveOut and moveOutRevive both go through StartPullOut to PullOut,
 * which ends by showing the button or sending the revive event. RecordStart keeps the opening pose
 * and fog that these moves and the resets measure from. While movingOut is set, goUp is refused
 * and a running follow move ends.
 */
#include "game/gameplay/CameraFollow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenAnimation.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Player.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::Gameplay {

void CameraFollow::Awake() {
    Engine::Provide<CameraFollow>(*this, this);
}

void CameraFollow::OnDestroy() {}

void CameraFollow::Start() {
    RecordStart();
}

// Called from each entry point that relies on the opening pose, since one of them may run before
// Start. Only the first call counts, so a camera that has already moved is never taken for the
// opening one.
void CameraFollow::RecordStart() {
    if (recorded_) return;
    recorded_ = true;
    startPos = transform().position();
    startRot = transform().rotation();
    const float figureZ = Player::Instance ? Player::Instance->transform().position().z : 0.0f;
    startingZPos = std::fabs(startPos.z - figureZ);
    if (Engine::RenderSettings* fog = Fog()) {
        cameraFogStart = fog->fogStartDistance;
        cameraFogEnd = fog->fogEndDistance;
    }
}

Engine::RenderSettings* CameraFollow::Fog() const {
    Engine::RenderSystem* render = Engine::RenderSystem::Of(scene());
    return render ? &render->settings() : nullptr;
}

float CameraFollow::FieldOfView() const {
    const Engine::Camera* camera = GetComponent<Engine::Camera>();
    return camera ? camera->fieldOfView : 60.0f;
}

// maxPlatformsForRotation is a span counted from the minimum, not a total. With a minimum of 10
// and a span of 20, 10 placements give no tilt, 20 give half of maxXRotation, and 30 or more give
// all of it. A span of zero becomes 1 to keep the division valid.
float CameraFollow::TiltFor(int placements) const {
    const float d = static_cast<float>(placements - minimumPlatformsForRotation);
    const float span = maxPlatformsForRotation > 0 ? maxPlatformsForRotation : 1.0f;
    return maxXRotation * std::clamp(d / span, 0.0f, 1.0f);
}

void CameraFollow::goUp() {
    if (movingOut) return;
    RecordStart();
    StopRoutine(goUpSequence_);
    // The new id also ends an older FollowMove, whose loop compares it with its own.
    upRoutineID += 1;
    goUpSequence_ = StartRoutine(FollowMove(upRoutineID));
}

Engine::Routine CameraFollow::FollowMove(int id) {
    Level::ChunksManager* spawner = Level::ChunksManager::instance;
    const float tilt = TiltFor(spawner ? spawner->currentPlatformsCount : 0);
    const glm::vec3 figure = Player::Instance ? Player::Instance->transform().position() : glm::vec3(0.0f);
    // The camera swings on an arc as it tilts. At tilt 0 the cosine is 0 and the sine -1: no extra
    // height, full distance behind the figure. At tilt 30 they are 0.5 and about -0.87: 6 units
    // higher and 13 percent closer.
    const float r = glm::radians(tilt - 90.0f);
    const float targetHeight = figure.y + startPos.y + 12.0f * std::cos(r);
    const float targetDepth = figure.z + startingZPos * std::sin(r);
    const float duration = std::max(cameraMoveUpTime, 1e-3f);
    float elapsed = 0;
    while (elapsed < duration && !movingOut && id == upRoutineID) {
        // k is a share of the gap still left, applied anew each frame, not a blend from a fixed
        // starting pose.
        const float k = cameraMoveUpCurve.Evaluate(elapsed / duration);
        glm::vec3 p = transform().position();
        // The camera only ever rises and closes in: a target behind it is not chased.
        p.y += std::max(0.0f, targetHeight - p.y) * k;
        p.z += std::max(0.0f, targetDepth - p.z) * k;
        transform().SetPosition(p);
        // Only the pitch is steered; yaw and roll are carried over from the current rotation.
        const glm::vec3 e = Engine::Transform::QuatToEuler(transform().rotation());
        const glm::quat aim = Engine::Transform::EulerToQuat(glm::vec3(tilt, e.y, e.z));
        // The clamp keeps a long frame from turning past the aim. A damping of 5 and a frame of
        // 0.02 seconds cover a tenth of the remaining turn.
        const float f = std::clamp(time().deltaTime() * rotationDamping, 0.0f, 1.0f);
        transform().SetRotation(glm::slerp(transform().rotation(), aim, f));
        elapsed += time().deltaTime();
        co_await Engine::NextFrame{};
    }
}

bool CameraFollow::PullOutTarget(const Engine::Bounds& bounds, glm::vec3& out) const {
    // The distance at which the bounds' height just fills the view: 20 units at a 60 degree field
    // of view need 10 / tan(30), about 17.3.
    const float distance = (bounds.size().y * 0.5f) / std::tan(glm::radians(FieldOfView()) * 0.5f);
    // Written as a negated comparison so that NaN is rejected too.
    if (!(distance >= 0.0f) || !std::isfinite(distance)) return false;
    out = glm::vec3(transform().position().x, bounds.min().y + bounds.size().y * 0.5f, -distance) + offset;
    // A pull-out only ever pulls back: a short tower would otherwise bring the
    // camera right up to the blocks' faces.
    out.z = std::min(out.z, transform().position().z);
    return true;
}

void CameraFollow::moveOut(const Engine::Bounds& bounds, float seconds) {
    StartPullOut(bounds, seconds, false);
}

void CameraFollow::moveOutRevive(const Engine::Bounds& bounds, float seconds) {
    // Saved before the pull-out changes them; ResetCameraRevive puts these values back.
    revivePosition = transform().position();
    reviveRotation = transform().rotation();
    if (Engine::RenderSettings* fog = Fog()) {
        reviveFogStart = fog->fogStartDistance;
        reviveFogEnd = fog->fogEndDistance;
    }
    StartPullOut(bounds, seconds, true);
}

void CameraFollow::StartPullOut(const Engine::Bounds& bounds, float seconds, bool revive) {
    RecordStart();
    // Zero asks for the authored default time.
    if (seconds == 0) seconds = finalMoveOutTime;
    glm::vec3 target;
    if (!PullOutTarget(bounds, target)) {
        // Without a usable target the camera stays put, but the signal PullOut would send at its
        // end goes out at once, so the flow continues.
        if (revive)
            Zentrova::Framework::Events::GameEventManager::Instance().Notify(EventNames::OnReviveRequestEvent);
        else if (GameManager* gm = GameManager::instance)
            gm->unhideButton();
        return;
    }
    finalDistance = target;
    StopRoutine(goUpSequence_);
    // A new pull-out replaces a running one, so the end of a run hands over to
    // the reset exactly once.
    StopRoutine(pullOutSequence_);
    pullOutSequence_ = StartRoutine(PullOut(seconds, revive));
}

Engine::Routine CameraFollow::PullOut(float seconds, bool revive) {
    movingOut = true;
    const glm::vec3 fromPos = transform().position();
    const glm::quat fromRot = transform().rotation();
    // Fog distances count from the camera, so they grow by as much as it backs away: from z -10 to
    // z -30 adds 20 to both.
    const float deltaZ = fromPos.z - finalDistance.z;
    const float fogStartTarget = cameraFogStart + deltaZ;
    const float fogEndTarget = cameraFogEnd + deltaZ;
    char line[128];
    std::snprintf(line, sizeof line, "fogStart %g fogEnd %g deltaZ %g", fogStartTarget, fogEndTarget, deltaZ);
    Engine::Log::Info(line);
    const glm::quat level(1.0f, 0.0f, 0.0f, 0.0f);
    float t = 0;
    while (t < seconds) {
        const float p = finalMoveOutCurve.Evaluate(t / seconds);
        transform().SetPosition(fromPos + (finalDistance - fromPos) * p);
        transform().SetRotation(glm::slerp(fromRot, level, p));
        if (Engine::RenderSettings* fog = Fog()) {
            fog->fogStartDistance = cameraFogStart + (fogStartTarget - cameraFogStart) * p;
            fog->fogEndDistance = cameraFogEnd + (fogEndTarget - cameraFogEnd) * p;
        }
        // Real seconds: the time scale is reset while the pull-out runs.
        t += time().unscaledDeltaTime();
        co_await Engine::NextFrame{};
    }
    // The loop ends once t reaches the duration, so its last step usually falls short of it; the
    // exact end values are set here. With a duration of zero this is the whole move.
    if (Engine::RenderSettings* fog = Fog()) {
        fog->fogStartDistance = fogStartTarget;
        fog->fogEndDistance = fogEndTarget;
    }
    transform().SetPosition(finalDistance);
    transform().SetRotation(level);
    // Cleared before the notification, so a handler that calls goUp is not refused.
    movingOut = false;
    if (revive)
        Zentrova::Framework::Events::GameEventManager::Instance().Notify(EventNames::OnReviveRequestEvent);
    else if (GameManager* gm = GameManager::instance)
        gm->unhideButton();
}

void CameraFollow::ResetCameraRevive() {
    StopRoutine(pullOutSequence_);
    // A stopped routine never reaches its own clearing of the flag, so it is done here; goUp would
    // stay refused otherwise.
    movingOut = false;
    transform().SetPosition(revivePosition);
    transform().SetRotation(reviveRotation);
    if (Engine::RenderSettings* fog = Fog()) {
        fog->fogStartDistance = reviveFogStart;
        fog->fogEndDistance = reviveFogEnd;
    }
}

void CameraFollow::resetDistance() {
    RecordStart();
    // A follow move left running would pull the camera away from the restored pose on the next
    // frame.
    StopRoutine(goUpSequence_);
    targetRotation = 0;
    finalDistance = zero;
    transform().SetPosition(startPos);
    transform().SetRotation(startRot);
    revertCameraChanges();
}

void CameraFollow::revertCameraChanges() {
    if (Engine::RenderSettings* fog = Fog()) {
        fog->fogStartDistance = cameraFogStart;
        fog->fogEndDistance = cameraFogEnd;
    }
}

void CameraFollow::StopAll() {
    StopAllRoutines();
    movingOut = false;
}

void CameraFollow::StartAnimationFromCurrentPosition(const std::string& id) {
    // Pausing comes first: done afterwards, it would also halt the tweens just restarted.
    for (auto* tween : Engine::TweenAnimation::On(gameObject(), {}, true)) tween->Pause();
    for (auto* tween : Engine::TweenAnimation::On(gameObject(), id, true)) tween->RestartFromCurrent();
}

void CameraFollow::SetZPosForAnimation(float z, const std::string& id) {
    for (auto* tween : Engine::TweenAnimation::On(gameObject(), id, true)) {
        const std::string& property = tween->definition().property;
        // Other properties are skipped because their z is not a depth. For positions, x and y of
        // the end value are kept.
        if (property != "position" && property != "localPosition") continue;
        glm::vec4 end = tween->endValue();
        end.z = z;
        tween->SetEndValue(end);
    }
}

const Engine::Fields<CameraFollow>& CameraFollow::AuthoredFields() {
    using Engine::AtLeast;
    using F = CameraFollow;
    // Zero passes these limits and has a meaning in each case: a span of 1 in TiltFor, a
    // millisecond's move in FollowMove, a jump straight to the end in PullOut, and no turning for
    // the damping.
    static const Engine::Fields<F> fields =
        Engine::Fields<F>()
            .Add("offset", &F::offset)
            .Add("maxXRotation", &F::maxXRotation)
            .Add("maxPlatformsForRotation", &F::maxPlatformsForRotation, AtLeast(0))
            .Add("minimumPlatformsForRotation", &F::minimumPlatformsForRotation, AtLeast(0))
            .Add("cameraMoveUpCurve", &F::cameraMoveUpCurve)
            .Add("cameraMoveUpTime", &F::cameraMoveUpTime, AtLeast(0))
            .Add("finalMoveOutCurve", &F::finalMoveOutCurve)
            .Add("finalMoveOutTime", &F::finalMoveOutTime, AtLeast(0))
            .Add("rotationDamping", &F::rotationDamping, AtLeast(0));
    return fields;
}

}  // namespace Zentrova::Torvella::Gameplay
