#pragma once
#include <glm/glm.hpp>
#include <limits>
#include <memory>
#include <optional>

#include "engine/core/SceneSystem.h"

namespace Engine {

class Collider;
class RigidBody;
class Scene;

struct RaycastHit {
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    RigidBody* rigidbody = nullptr;  // null for a static collider
};

// The scene's rigid-body simulation, on Bullet. Add it once, before physics
// components become active: scene.AddSystem<Engine::PhysicsWorld>().
//
// Each physics step of the scene: poses that gameplay changed go to the bodies,
// the world steps exactly once, dynamic bodies write their poses back, and then
// OnCollisionEnter / OnTriggerEnter run on every component of both objects of
// each pair that started touching this step. Callbacks may destroy objects or
// change bodies; a pair whose object went away is skipped.
//
// Contact rules, as in the usual engines: dynamic bodies collide with
// everything; kinematic and static colliders never collide with each other;
// triggers report with any rigid body, kinematic included, and never push.
//
// Cost follows what moves: a transform change is noticed when it happens (the
// world observes the transforms it mirrors), and only bodies that moved are
// synced, have their bounds refreshed and enter Bullet's per-body loops.
class PhysicsWorld : public SceneSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    glm::vec3 gravity() const;
    void SetGravity(const glm::vec3& gravity);  // default (0, -9.81, 0)

    // Nearest collider along the ray, ignoring triggers unless asked and bodies
    // whose collision detection is off. `direction` need not be unit length.
    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      bool hitTriggers = false);

    // Counters for tests and measurements.
    struct Stats {
        int bodies = 0;           // rigid bodies in the world
        int staticColliders = 0;  // colliders with no body
        int triggers = 0;         // trigger colliders (any kind)
        int syncedLastStep = 0;   // Bullet objects whose pose was pushed or pulled in the last step
        int touchingPairs = 0;    // collider pairs touching after the last step
    };
    Stats stats() const;

    void OnPhysicsStep(float dt) override;
    void OnSceneTeardown() override;

    struct Impl;

private:
    friend class RigidBody;
    friend class Collider;
    std::unique_ptr<Impl> impl_;
};

}  // namespace Engine
