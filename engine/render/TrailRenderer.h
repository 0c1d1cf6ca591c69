#pragma once
#include <glm/glm.hpp>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Curve.h"
#include "engine/render/Gradient.h"
#include "engine/render/Material.h"

namespace Engine {

template <class T>
class Fields;

// A ribbon behind a moving object: it records the object's world position in
// LateUpdate, keeps each point for `time` seconds, and is drawn facing the
// camera with width and colour by age (0 = newest, 1 = oldest).
class TrailRenderer : public Component {
public:
    struct Point {
        glm::vec3 position{0.0f};
        float age = 0;
    };

    float time = 0.5f;  // seconds a point lives
    float minVertexDistance = 0.1f;
    float widthMultiplier = 0.5f;
    Curve widthCurve = Curve::Linear(0.0f, 1.0f, 1.0f, 0.0f);
    Gradient colorGradient = Gradient::Linear(glm::vec4(1.0f), glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    bool emitting = true;
    bool useUnscaledTime = false;
    BlendMode blend = BlendMode::Alpha;

    // time, minVertexDistance, widthMultiplier, widthCurve, colorGradient, emitting, blend.
    static const Fields<TrailRenderer>& AuthoredFields();

    void Clear() { points_.clear(); }
    // Samples, oldest first; the ribbon runs from them to the object's current position.
    const std::vector<Point>& points() const { return points_; }
    float WidthAt(float normalizedAge) const;
    glm::vec4 ColorAt(float normalizedAge) const;

    // Ages the points by dt and samples the object's position (LateUpdate does this).
    void Advance(float dt);

protected:
    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<Point> points_;

public:
    int renderSlot = -1;
};

}  // namespace Engine
