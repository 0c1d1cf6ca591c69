#pragma once
#include <cstdint>
#include <glm/glm.hpp>

#include "engine/core/Bounds.h"
#include "engine/core/Component.h"

namespace Engine {

class RigidBody;
class PhysicsWorld;

// The solid a collider stands for, in the collider's own object space (before
// the object's scale).
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    glm::vec3 size{1.0f};  // box
    float radius = 0.5f;   // sphere, capsule
    float height = 2.0f;   // capsule, end to end
    int direction = 1;     // capsule axis: 0 = X, 1 = Y, 2 = Z
};

// Base of the box, sphere and capsule colliders. A collider belongs to the
// nearest enabled RigidBody on its object or a parent object (it becomes part of
// that body's shape, at its offset); with none it is static. A trigger reports
// OnTriggerEnter with any rigid body (kinematic included) and never pushes.
// Disabling the component (SetEnabled(false)) or its object removes it.
class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void SetIsTrigger(bool trigger);
    // Offset of the shape in the object's local space.
    const glm::vec3& center() const { return center_; }
    void SetCenter(const glm::vec3& center);

    // The body this collider moves with, or null when it is static.
    RigidBody* attachedRigidbody() const;
    // World-space axis-aligned box around the collider.
    Bounds bounds() const;

    virtual ColliderShape shape() const = 0;
    // Unique for the life of the process; never reused.
    uint64_t id() const { return id_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // Derived colliders call this after changing a dimension.
    void ShapeChanged();

private:
    friend class PhysicsWorld;
    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    uint64_t id_;
    PhysicsWorld* world_ = nullptr;  // set while registered
    void* entry_ = nullptr;          // the world's record of the Bullet object holding this collider
    int childIndex_ = -1;            // index in that object's compound shape
    int pendingSlot_ = -1;           // waiting in the world's queue to be placed
};

}  // namespace Engine
