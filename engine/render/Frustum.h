#pragma once
#include <glm/glm.hpp>

#include "engine/core/Bounds.h"

namespace Engine {

// The six planes of a view volume, pointing inwards (ax + by + cz + d >= 0 is inside).
struct Frustum {
    glm::vec4 planes[6];
    // The eight corners in world space (near plane first); all zero for a default frustum.
    glm::vec3 corners[8] = {};

    // From a view-projection matrix with OpenGL clip conventions (-w..w on every axis).
    static Frustum FromMatrix(const glm::mat4& viewProjection);

    // Conservative: true when the box may be visible (a box outside near a corner can pass).
    bool Intersects(const Bounds& bounds) const;
    bool Contains(const glm::vec3& point) const;
    // Outside (surely not visible), Partly, or Inside (wholly within every plane).
    enum class Overlap { Outside, Partly, Inside };
    Overlap Classify(const Bounds& bounds) const;
};

}  // namespace Engine
