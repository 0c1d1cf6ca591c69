/*
 * Keeps a list of enabled cameras and converts between world space and the screen. The list is
 * shared by every scene, so Main filters it by scene. Points go to the screen through the view and
 * projection matrices, and come back through the inverse of their product, as a ray that
 * ScreenToWorldPoint follows to the wanted depth.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace Engine {

namespace {
// Enabled cameras of every scene, in the order they were enabled.
std::vector<Camera*>& Enabled() {
    static std::vector<Camera*> list;
    return list;
}
}  // namespace

// The list holds raw pointers, so a camera must be disabled before it is destroyed.
void Camera::OnEnable() {
    Enabled().push_back(this);
}

void Camera::OnDisable() {
    std::erase(Enabled(), this);
}

// Null when the scene has no enabled camera.
Camera* Camera::Main(const Scene& scene) {
    Camera* first = nullptr;
    for (Camera* c : Enabled()) {
        if (&c->scene() != &scene) continue;
        if (c->isMain) return c;
        if (!first) first = c;
    }
    return first;
}

void Camera::SetScreenSize(const glm::vec2& size) {
    // Empty sizes are ignored because aspect() and ScreenPointToRay divide by these values.
    if (size.x > 0 && size.y > 0) screenSize_ = size;
}

glm::mat4 Camera::ViewMatrix() const {
    const Transform& t = transform();
    // Scale is left out, so a scaled transform does not distort the view.
    glm::mat4 world = glm::translate(glm::mat4(1.0f), t.position()) * glm::mat4_cast(glm::normalize(t.rotation()));
    // The camera looks along +Z with +X to its right (a left-handed view, as
    // the scene is authored); GL looks along -Z, so mirror Z.
    return glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * glm::inverse(world);
}

glm::mat4 Camera::ProjectionMatrix() const {
    // The fields are public and may hold anything; near 0.3 with far 0.1 gives a far plane of
    // 0.301.
    float fov = glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f));
    float n = std::max(nearClipPlane, 1e-4f);
    float f = std::max(farClipPlane, n + 1e-3f);
    return glm::perspective(fov, aspect(), n, f);
}

glm::vec3 Camera::WorldToViewportPoint(const glm::vec3& world) const {
    glm::vec4 clip = ViewProjectionMatrix() * glm::vec4(world, 1.0f);
    // Measured in world units, since depth after the perspective divide is not linear.
    float depth = glm::dot(world - transform().position(), transform().forward());
    // A point level with the camera has no projection, so the centre stands in.
    if (std::abs(clip.w) < 1e-8f) return {0.5f, 0.5f, depth};
    glm::vec3 ndc = glm::vec3(clip) / clip.w;
    return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, depth};
}

glm::vec3 Camera::WorldToScreenPoint(const glm::vec3& world) const {
    glm::vec3 v = WorldToViewportPoint(world);
    // Viewport y runs up and screen y down: 0.75 of 960 becomes 240.
    return {v.x * screenSize_.x, (1.0f - v.y) * screenSize_.y, v.z};
}

Ray Camera::ScreenPointToRay(const glm::vec2& p) const {
    glm::mat4 inv = glm::inverse(ViewProjectionMatrix());
    float x = p.x / screenSize_.x * 2.0f - 1.0f;
    float y = 1.0f - p.y / screenSize_.y * 2.0f;
    // Clip depths -1 and 1 are the near and far planes.
    glm::vec4 a = inv * glm::vec4(x, y, -1.0f, 1.0f);
    glm::vec4 b = inv * glm::vec4(x, y, 1.0f, 1.0f);
    glm::vec3 nearPoint = glm::vec3(a) / a.w;
    glm::vec3 farPoint = glm::vec3(b) / b.w;
    return Ray{nearPoint, glm::normalize(farPoint - nearPoint)};
}

glm::vec3 Camera::ScreenToWorldPoint(const glm::vec3& p) const {
    Ray r = ScreenPointToRay(glm::vec2(p));
    // z is a distance along the forward axis, not along the ray.
    float along = glm::dot(r.direction, transform().forward());
    glm::vec3 camPos = transform().position();
    float nearDepth = glm::dot(r.origin - camPos, transform().forward());
    if (std::abs(along) < 1e-6f) return r.origin;
    // With z 10, near depth 0.3 and along 0.97, the step is 9.7 / 0.97 = 10.
    return r.origin + r.direction * ((p.z - nearDepth) / along);
}

const Fields<Camera>& Camera::AuthoredFields() {
    static const Fields<Camera> fields = Fields<Camera>()
                                             .Add("fieldOfView", &Camera::fieldOfView, Range(1, 179))
                                             .Add("nearClipPlane", &Camera::nearClipPlane, Above(0))
                                             .Add("farClipPlane", &Camera::farClipPlane, Above(0));
    return fields;
}

}  // namespace Engine
