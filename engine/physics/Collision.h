#pragma once
#include <glm/glm.hpp>
#include <vector>

namespace Engine {

class GameObject;
class Transform;
class RigidBody;
class Collider;

// One point of a contact, as seen from the object receiving the callback.
struct ContactPoint {
    glm::vec3 point{0.0f};
    // Unit normal pointing from the other collider toward this one.
    glm::vec3 normal{0.0f};
    // Signed distance between the surfaces; negative when they overlap.
    float separation = 0.0f;
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// What OnCollisionEnter receives: everything describes the OTHER side of the
// contact, except `contacts`, which carry both colliders. The pointers are valid
// for the duration of the callback (destruction is deferred to the end of the
// frame); keep an Engine::Weak to hold on to them longer.
struct Collision {
    // The other side's rigid body object when it has one, else its collider's object.
    GameObject* gameObject = nullptr;
    RigidBody* rigidbody = nullptr;  // null when the other side is static
    Collider* collider = nullptr;
    std::vector<ContactPoint> contacts;
    // Velocity of the other side relative to this one at the first contact,
    // taken before the step resolved the contact.
    glm::vec3 relativeVelocity{0.0f};
    // Total impulse the step applied to this side to resolve the contact (N s).
    glm::vec3 impulse{0.0f};

    Transform* transform() const;
    int contactCount() const { return static_cast<int>(contacts.size()); }
    const ContactPoint& GetContact(int index) const { return contacts.at(static_cast<size_t>(index)); }
};

}  // namespace Engine
