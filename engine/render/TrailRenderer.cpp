/*
 * Records where a moving object has been as a list of ageing points, and gives the width and
 * colour for a given age. Each LateUpdate passes a time step to Advance, which ages the points,
 * drops expired ones and then may add a new one. The component is registered with the scene's
 * render system while enabled.
 */
#include "engine/render/TrailRenderer.h"

#include <algorithm>

#include "engine/core/Fields.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

void TrailRenderer::OnEnable() {
    if (auto* rs = RenderSystem::Of(scene())) rs->Add(this);
}

void TrailRenderer::OnDisable() {
    if (auto* rs = RenderSystem::Of(scene())) rs->Remove(this);
}

void TrailRenderer::LateUpdate() {
    Advance(useUnscaledTime ? Component::time().unscaledDeltaTime() : Component::time().deltaTime());
}

// An empty curve means constant width; negative results become 0.
float TrailRenderer::WidthAt(float t) const {
    return std::max(0.0f, widthCurve.empty() ? widthMultiplier : widthCurve.Evaluate(t) * widthMultiplier);
}

glm::vec4 TrailRenderer::ColorAt(float t) const {
    return colorGradient.Evaluate(t);
}

void TrailRenderer::Advance(float dt) {
    // A negative step would leave older points younger than new ones, breaking the age order the
    // erase below needs.
    dt = std::max(dt, 0.0f);
    for (auto& p : points_) p.age += dt;
    float life = std::max(time, 1e-3f);
    // Ages fall from front to back, so expired points form a prefix. With a life of 0.5, ages 0.6,
    // 0.3, 0.1 lose just the first.
    auto alive = std::find_if(points_.begin(), points_.end(), [life](const Point& p) { return p.age < life; });
    points_.erase(points_.begin(), alive);
    // Placed after the ageing so that an existing trail still fades out once emitting is off.
    if (!emitting) return;
    glm::vec3 here = transform().position();
    if (points_.empty() || glm::distance(points_.back().position, here) >= minVertexDistance)
        points_.push_back({here, 0.0f});
}

const Fields<TrailRenderer>& TrailRenderer::AuthoredFields() {
    using T = TrailRenderer;
    static const Fields<T> fields = Fields<T>()
                                        .Add("time", &T::time, Above(0))
                                        .Add("minVertexDistance", &T::minVertexDistance, AtLeast(0))
                                        .Add("widthMultiplier", &T::widthMultiplier, Above(0))
                                        .Add("widthCurve", &T::widthCurve)
                                        .Add("colorGradient", &T::colorGradient)
                                        .Add("emitting", &T::emitting)
                                        .Add("blend", &T::blend);
    return fields;
}

}  // namespace Engine
