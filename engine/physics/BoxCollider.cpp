/*
 * Keeps the box's size and has the physics world rebuild its shape when that changes.
 */
#include "engine/physics/BoxCollider.h"

namespace Engine {

void BoxCollider::SetSize(const glm::vec3& size) {
    size_ = size;
    ShapeChanged();
}

ColliderShape BoxCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Box;
    s.size = size_;
    return s;
}

}  // namespace Engine
