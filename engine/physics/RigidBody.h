#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace Engine {

class PhysicsWorld;

// Axes a dynamic body may not move along or turn about (world axes).
enum class RigidbodyConstraints : unsigned {
    None = 0,
    FreezePositionX = 1u << 1,
    FreezePositionY = 1u << 2,
    FreezePositionZ = 1u << 3,
    FreezeRotationX = 1u << 4,
    FreezeRotationY = 1u << 5,
    FreezeRotationZ = 1u << 6,
    FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
    FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
    FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
    return static_cast<RigidbodyConstraints>(static_cast<unsigned>(a) & static_cast<unsigned>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
    return static_cast<RigidbodyConstraints>(~static_cast<unsigned>(a) &
                                             static_cast<unsigned>(RigidbodyConstraints::FreezeAll));
}
constexpr RigidbodyConstraints& operator|=(RigidbodyConstraints& a, RigidbodyConstraints b) {
    return a = a | b;
}
constexpr RigidbodyConstraints& operator&=(RigidbodyConstraints& a, RigidbodyConstraints b) {
    return a = a & b;
}
// True when every flag of `flags` is set in `set`.
constexpr bool HasAll(RigidbodyConstraints set, RigidbodyConstraints flags) {
    return (set & flags) == flags;
}

// How AddForce and friends read their vector:
//   Force          newtons, over the next step (mass matters)
//   Acceleration   m/s^2, over the next step (mass ignored)
//   Impulse        N s, at once (mass matters)
//   VelocityChange m/s, at once (mass ignored)
enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// A simulated body. Its shape is made of the colliders on its object and on its
// child objects (those without a nearer body of their own), at their offsets.
// The body joins the scene's PhysicsWorld when it becomes active and leaves it
// when disabled or destroyed.
//
// Dynamic bodies are moved by the simulation and write their pose to the
// transform after each step. Kinematic bodies follow their transform: moving the
// transform (or MovePosition/MoveRotation) sweeps the body with the matching
// velocity, so it pushes what it meets. SetPosition/SetRotation teleport.
//
// Every property can change at any time, including from contact callbacks:
// releasing a kinematic body to dynamic, freeing constraints and turning gravity
// on mid-run wakes it and takes effect at the next step.
class RigidBody : public Component {
public:
    RigidBody();
    ~RigidBody() override;

    float mass() const { return mass_; }
    void SetMass(float mass);  // kg; values <= 0 are refused with a warning
    bool isKinematic() const { return isKinematic_; }
    void SetIsKinematic(bool kinematic);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    RigidbodyConstraints constraints() const { return constraints_; }
    void SetConstraints(RigidbodyConstraints constraints);
    bool detectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool detect);
    // Linear and angular drag per second (0 = none), as the usual engines define it.
    float drag() const { return drag_; }
    void SetDrag(float drag);
    float angularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);

    // Metres per second; radians per second about world axes.
    glm::vec3 velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 angularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);
    // Velocity of the body at a world point (linear plus turning).
    glm::vec3 GetPointVelocity(const glm::vec3& worldPoint) const;
    // Centre of mass in world space (the volume-weighted centre of its colliders).
    glm::vec3 worldCenterOfMass() const;

    // The object's world pose. Setting teleports: no sweep, no push.
    glm::vec3 position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& q);
    // Kinematic: move there during the next step, with the matching velocity.
    // Dynamic: same as SetPosition / SetRotation.
    void MovePosition(const glm::vec3& p);
    void MoveRotation(const glm::quat& q);

    // Forces apply to dynamic bodies only and wake them.
    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& worldPosition, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    // Dynamic: asleep in the simulation. Kinematic: did not move in the last step.
    bool IsSleeping() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    float mass_ = 1.0f;
    bool isKinematic_ = false;
    bool useGravity_ = true;
    bool detectCollisions_ = true;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    // Kept while the body is not in a world, handed over when it joins.
    glm::vec3 velocity_{0.0f};
    glm::vec3 angularVelocity_{0.0f};
    PhysicsWorld* world_ = nullptr;  // set while registered
    void* entry_ = nullptr;          // the world's record of this body
};

}  // namespace Engine
