/*
 * Builds the sphere's shape description from the stored radius; changing the radius also calls
 * ShapeChanged.
 */
#include "engine/physics/SphereCollider.h"

namespace Engine {

void SphereCollider::SetRadius(float radius) {
    radius_ = radius;
    ShapeChanged();
}

ColliderShape SphereCollider::shape() const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Sphere;
    s.radius = radius_;
    return s;
}

}  // namespace Engine
