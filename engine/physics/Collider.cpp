/*
 * Registers a collider with its scene's PhysicsWorld while it is enabled and passes its changes on
 * to that world. The world sets world_ on registration and clears it on removal, so the calls here
 * are guarded by it and a collider outside a world just stores its values. The world box is
 * computed from the transform and shape alone, without asking Bullet.
 */
#include "engine/physics/Collider.h"

#include <atomic>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorldImpl.h"

namespace Engine {

namespace {
// Atomic, so colliders constructed on different threads still get distinct ids.
std::atomic<uint64_t> nextColliderId{1};
}

Collider::Collider() : id_(nextColliderId.fetch_add(1)) {}

Collider::~Collider() {
    // The scene disables components before freeing them; this is only a safety net.
    if (world_) world_->impl_->RemoveCollider(*this);
}

void Collider::OnEnable() {
    PhysicsWorld* world = scene().GetSystem<PhysicsWorld>();
    if (!world) {
        Log::Warning("Collider on '" + gameObject().name() +
                     "': the scene has no PhysicsWorld, so it will not collide");
        return;
    }
    world->impl_->AddCollider(*this);
}

void Collider::OnDisable() {
    if (world_) world_->impl_->RemoveCollider(*this);
}

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    if (world_) world_->impl_->ColliderKindChanged(*this);
}

void Collider::SetCenter(const glm::vec3& center) {
    center_ = center;
    ShapeChanged();
}

void Collider::ShapeChanged() {
    if (world_) world_->impl_->ColliderShapeChanged(*this);
}

// A registered collider has no entry until the next flush places it; meanwhile the body is found
// by walking up the parents.
RigidBody* Collider::attachedRigidbody() const {
    if (auto* e = static_cast<PhysicsWorld::Impl::Entry*>(entry_)) return e->body;
    if (world_) return world_->impl_->FindBody(*this);
    return nullptr;
}

Bounds Collider::bounds() const {
    const ColliderShape s = shape();
    const glm::mat4 m = glm::translate(transform().LocalToWorld(), center_);
    glm::vec3 size(0.0f);
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            size = s.size;
            break;
        case ColliderShape::Kind::Sphere:
            size = glm::vec3(2.0f * s.radius);
            break;
        case ColliderShape::Kind::Capsule: {
            size = glm::vec3(2.0f * s.radius);
            const int axis = s.direction >= 0 && s.direction <= 2 ? s.direction : 1;
            // Height includes both caps, so it cannot drop below the diameter: radius 0.5 with
            // height 0.6 gives 1.
            size[axis] = std::max(s.height, 2.0f * s.radius);
            break;
        }
    }
    if (s.kind != ColliderShape::Kind::Box) {
        // Round shapes stay round under uneven scale in the simulation: bound them by the largest axis.
        const glm::vec3 ls = glm::abs(transform().lossyScale());
        const float k = std::max({ls.x, ls.y, ls.z});
        const glm::vec3 c = glm::vec3(m[3]);
        const glm::mat3 r = glm::mat3_cast(transform().rotation());
        glm::vec3 half = size * 0.5f * k;
        if (s.kind == ColliderShape::Kind::Capsule) {
            const int axis = s.direction >= 0 && s.direction <= 2 ? s.direction : 1;
            half = glm::vec3(s.radius * k);
            half[axis] = std::max(s.height * 0.5f * ls[axis], s.radius * k);
        }
        glm::vec3 extents(0.0f);
        // Each world extent sums the half sizes weighted by the absolute rotation entries: half
        // sizes (0.5, 1, 0.5) turned 90 degrees about Z give (1, 0.5, 0.5).
        for (int row = 0; row < 3; ++row)
            for (int k2 = 0; k2 < 3; ++k2) extents[row] += std::abs(r[k2][row]) * half[k2];
        Bounds b;
        b.center = c;
        b.extents = s.kind == ColliderShape::Kind::Sphere ? glm::vec3(half.x) : extents;
        return b;
    }
    return Bounds(glm::vec3(0.0f), size).Transformed(m);
}

}  // namespace Engine
