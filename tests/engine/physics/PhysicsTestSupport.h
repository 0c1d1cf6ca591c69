/*
 * Builds a small scene with physics that tests step by hand, and a component that notes what
 * touched its object. A test makes a World, adds objects through Box, calls Steps to let time
 * pass, then looks at poses, at `physics` or at a ContactLog. No simulated time passes outside
 * Steps, so a test decides exactly between which steps its changes fall.
 */
#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace PhysicsTest {

constexpr float kStep = 0.02f;

// Records the contact and trigger callbacks its object receives.
class ContactLog : public Engine::Component {
public:
    // Holds its own copy of the contact points, so they can be read after the callback has
    // returned. The two pointers are not owned and must not be used once that object is gone.
    struct Hit {
        std::string other;
        Engine::RigidBody* otherBody = nullptr;
        Engine::Collider* otherCollider = nullptr;
        std::vector<Engine::ContactPoint> contacts;
        glm::vec3 impulse{0.0f};
        glm::vec3 relativeVelocity{0.0f};
        uint64_t step = 0;
    };
    std::vector<Hit> collisions;
    std::vector<std::string> triggers;
    std::function<void(const Engine::Collision&)> onCollision;
    std::function<void(Engine::Collider&)> onTrigger;

protected:
    void OnCollisionEnter(const Engine::Collision& c) override {
        Hit h;
        h.other = c.gameObject ? c.gameObject->name() : "";
        h.otherBody = c.rigidbody;
        h.otherCollider = c.collider;
        h.contacts = c.contacts;
        h.impulse = c.impulse;
        h.relativeVelocity = c.relativeVelocity;
        h.step = time().physicsStepCount();
        collisions.push_back(h);
        // The hit is stored before the hook runs, so a hook that reads `collisions` already finds
        // it there.
        if (onCollision) onCollision(c);
    }
    void OnTriggerEnter(Engine::Collider& other) override {
        triggers.push_back(other.gameObject().name());
        if (onTrigger) onTrigger(other);
    }
};

// A scene with a physics world stepping 50 times a second, one step per frame.
struct World {
    Engine::Scene scene;
    Engine::PhysicsWorld* physics = nullptr;

    World() {
        // Fixed step and frame time must be the same value: that is what makes Steps(n) run n
        // physics steps.
        scene.time().SetFixedDeltaTime(kStep);
        physics = scene.AddSystem<Engine::PhysicsWorld>();
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) scene.Frame(kStep);
    }
    // A box object; with `kinematic` set or a body wanted, it gets a RigidBody.
    enum class Body { None, Dynamic, Kinematic };
    Engine::GameObject* Box(const std::string& name, const glm::vec3& position, const glm::vec3& size, Body body,
                            Engine::Transform* parent = nullptr) {
        Engine::GameObject* o = scene.CreateObject(name, parent);
        o->transform().SetPosition(position);
        if (body != Body::None) o->AddComponent<Engine::RigidBody>()->SetIsKinematic(body == Body::Kinematic);
        o->AddComponent<Engine::BoxCollider>(size);
        return o;
    }
};

}  // namespace PhysicsTest
