/*
 * Derives six inward-facing planes and eight corner points from a view-projection matrix, then
 * tests boxes and points against the planes. A negative signed distance means outside, and
 * touching a plane counts as inside.
 */
#include "engine/render/Frustum.h"

#include <cmath>
#include <initializer_list>

namespace Engine {

Frustum Frustum::FromMatrix(const glm::mat4& m) {
    // Rows of the matrix (GLM is column-major: m[col][row]).
    auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    glm::vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    Frustum f;
    // A clip-space point is inside when -w <= x <= w, so the row sum r3 + r0 is non-negative
    // exactly where x >= -w.
    f.planes[0] = r3 + r0;  // left
    f.planes[1] = r3 - r0;  // right
    f.planes[2] = r3 + r1;  // bottom
    f.planes[3] = r3 - r1;  // top
    f.planes[4] = r3 + r2;  // near
    f.planes[5] = r3 - r2;  // far
    for (auto& p : f.planes) {
        float len = glm::length(glm::vec3(p));
        // Scaling by the normal's length turns plane values into real distances.
        if (len > 0) p /= len;
    }
    glm::mat4 inv = glm::inverse(m);
    int i = 0;
    // Corner 0 is left, bottom, near and corner 7 is right, top, far; x changes fastest.
    for (float z : {-1.0f, 1.0f})
        for (float y : {-1.0f, 1.0f})
            for (float x : {-1.0f, 1.0f}) {
                glm::vec4 c = inv * glm::vec4(x, y, z, 1.0f);
                f.corners[i++] = std::abs(c.w) > 1e-12f ? glm::vec3(c) / c.w : glm::vec3(c);
            }
    return f;
}

// Conservative: a box outside near a frustum edge may still pass.
bool Frustum::Intersects(const Bounds& b) const {
    for (const auto& p : planes) {
        // Distance of the box centre and the box's projected radius on the plane normal.
        float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
        float r = std::abs(p.x) * b.extents.x + std::abs(p.y) * b.extents.y + std::abs(p.z) * b.extents.z;
        if (d + r < 0) return false;
    }
    return true;
}

Frustum::Overlap Frustum::Classify(const Bounds& b) const {
    Overlap result = Overlap::Inside;
    for (const auto& p : planes) {
        float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w;
        float r = std::abs(p.x) * b.extents.x + std::abs(p.y) * b.extents.y + std::abs(p.z) * b.extents.z;
        if (d + r < 0) return Overlap::Outside;
        // Distance 1 with radius 2 straddles the plane, but a later plane may still rule the box
        // out.
        if (d - r < 0) result = Overlap::Partly;
    }
    return result;
}

bool Frustum::Contains(const glm::vec3& q) const {
    for (const auto& p : planes)
        if (glm::dot(glm::vec3(p), q) + p.w < 0) return false;
    return true;
}

}  // namespace Engine
