#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"

namespace Engine {
template <class T>
class Fields;
struct RenderSettings;
}  // namespace Engine

namespace Zentrova::Torvella::Gameplay {

// The main camera's follower: it rises and tilts with the tower after each
// landing, pulls out to show the tower (or the figure) when a run ends or a
// revive is offered, and plays the authored moves between the menu views and
// the gameplay view.
class CameraFollow : public Engine::Component {
public:
    static inline Engine::SceneService<CameraFollow> instance;

    glm::vec3 offset{0.0f, 0.0f, -12.806f};
    float maxXRotation = 10;
    float maxPlatformsForRotation = 20;
    int minimumPlatformsForRotation = 5;
    Engine::Curve cameraMoveUpCurve = Engine::Curve::Constant(0.08f);
    float cameraMoveUpTime = 1.0f;
    Engine::Curve finalMoveOutCurve = Engine::Curve::EaseInOut(0, 0, 1, 1);
    float finalMoveOutTime = 2.0f;
    float rotationDamping = 4.0f;
    // The fields content/scene.json sets ("camera"/"follow").
    static const Engine::Fields<CameraFollow>& AuthoredFields();
    float targetRotation = 0;
    glm::vec3 finalDistance{0.0f};
    glm::vec3 zero{0.0f};
    glm::vec3 startPos{0.0f};
    glm::quat startRot{1.0f, 0.0f, 0.0f, 0.0f};
    float startingZPos = 0;
    float cameraFogStart = 0, cameraFogEnd = 0;
    glm::vec3 revivePosition{0.0f};
    glm::quat reviveRotation{1.0f, 0.0f, 0.0f, 0.0f};
    float reviveFogStart = 0, reviveFogEnd = 0;
    bool movingOut = false;
    int upRoutineID = 0;

    void goUp();
    void moveOut(const Engine::Bounds& bounds, float seconds = 0);
    void moveOutRevive(const Engine::Bounds& bounds, float seconds = 0);
    void ResetCameraRevive();
    void resetDistance();
    void revertCameraChanges();
    void StartAnimationFromCurrentPosition(const std::string& id);
    void SetZPosForAnimation(float z, const std::string& id);
    // Stops the follow move and any pull-out (leaving a run).
    void StopAll();

    // The tilt a follow move aims at for a number of placements.
    float TiltFor(int placements) const;
    // Where a pull-out over these bounds ends (never nearer than the camera is);
    // false when no valid distance exists.
    bool PullOutTarget(const Engine::Bounds& bounds, glm::vec3& out) const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    Engine::Routine FollowMove(int id);
    Engine::Routine PullOut(float seconds, bool revive);
    void StartPullOut(const Engine::Bounds& bounds, float seconds, bool revive);
    Engine::RenderSettings* Fog() const;
    float FieldOfView() const;
    void RecordStart();

    Engine::RoutineHandle goUpSequence_;
    Engine::RoutineHandle pullOutSequence_;
    bool recorded_ = false;
};

}  // namespace Zentrova::Torvella::Gameplay
