/*
 * Stores a box as centre and half-size and works out its corners on demand, so growing it converts
 * to min and max and back.
 */
#pragma once
#include <glm/glm.hpp>

namespace Engine {

// Axis-aligned box by centre and half-size.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};

    Bounds() = default;
    // Takes the full size: 4 becomes an extent of 2.
    Bounds(const glm::vec3& c, const glm::vec3& size) : center(c), extents(size * 0.5f) {}

    glm::vec3 size() const { return extents * 2.0f; }
    glm::vec3 min() const { return center - extents; }
    glm::vec3 max() const { return center + extents; }
    // mn must not exceed mx on any axis, or extents turn negative.
    void SetMinMax(const glm::vec3& mn, const glm::vec3& mx) {
        center = (mn + mx) * 0.5f;
        extents = (mx - mn) * 0.5f;
    }
    // Growing a default box keeps the origin inside, since it starts as a point there.
    void Encapsulate(const glm::vec3& p) { SetMinMax(glm::min(min(), p), glm::max(max(), p)); }
    void Encapsulate(const Bounds& b) { SetMinMax(glm::min(min(), b.min()), glm::max(max(), b.max())); }
    bool Contains(const glm::vec3& p) const {
        return glm::all(glm::greaterThanEqual(p, min())) && glm::all(glm::lessThanEqual(p, max()));
    }
    // Boxes that merely touch count as intersecting.
    bool Intersects(const Bounds& b) const {
        return glm::all(glm::lessThanEqual(min(), b.max())) && glm::all(glm::greaterThanEqual(max(), b.min()));
    }
    // The bounds of this box after an affine transform.
    Bounds Transformed(const glm::mat4& m) const;
};

}  // namespace Engine
