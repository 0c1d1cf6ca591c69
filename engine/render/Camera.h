#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/render/Frustum.h"
#include "engine/render/Ray.h"

namespace Engine {

template <class T>
class Fields;

class Scene;

// A perspective camera looking along its transform's forward (+Z), up +Y.
// The main camera of a scene is the first enabled camera with isMain set,
// else the first enabled camera.
//
// Screen points are window pixels with the origin at the top left (as
// Engine::Input reports the pointer); z of a screen point is the distance in
// front of the camera along its forward axis.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool isMain = false;

    // fieldOfView, nearClipPlane, farClipPlane.
    static const Fields<Camera>& AuthoredFields();

    // Size of the screen in window pixels; the renderer keeps it current
    // (headless: the input system's screen size, 540 x 960 by default).
    glm::vec2 screenSize() const { return screenSize_; }
    void SetScreenSize(const glm::vec2& size);
    float aspect() const { return screenSize_.y > 0 ? screenSize_.x / screenSize_.y : 1.0f; }

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix() const;
    glm::mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }
    Frustum GetFrustum() const { return Frustum::FromMatrix(ViewProjectionMatrix()); }

    // z < 0 for a point behind the camera (x, y are then mirrored and meaningless).
    glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
    // Viewport coordinates: 0..1 with the origin at the bottom left, like the usual engine.
    glm::vec3 WorldToViewportPoint(const glm::vec3& world) const;
    // From a screen point (z ignored) through the near plane into the scene.
    Ray ScreenPointToRay(const glm::vec2& screenPoint) const;
    glm::vec3 ScreenToWorldPoint(const glm::vec3& screenPoint) const;

    static Camera* Main(const Scene& scene);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    glm::vec2 screenSize_{540.0f, 960.0f};
};

}  // namespace Engine
