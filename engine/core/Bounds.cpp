/*
 * Fits a new axis-aligned box around this one after a transform.
 */
#include "engine/core/Bounds.h"

#include <cmath>

namespace Engine {

Bounds Bounds::Transformed(const glm::mat4& m) const {
    Bounds out;
    out.center = glm::vec3(m * glm::vec4(center, 1.0f));
    glm::vec3 e(0.0f);
    // Absolute entries make the turned half-sizes add up instead of cancelling.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) e[i] += std::abs(m[j][i]) * extents[j];
    out.extents = e;
    return out;
}

}  // namespace Engine
