#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"

namespace {

// One physics step of a tower of `blocks` resting boxes (every other one a
// resting kinematic body, the rest static colliders) with two kinematic blocks
// swinging around the tower axis at its top, as the game's arriving blocks do.
// The cost should follow the two that move, not the height.
void BM_PhysicsStepRestingTower(benchmark::State& state) {
    const int blocks = static_cast<int>(state.range(0));
    Engine::Scene scene;
    auto* physics = scene.AddSystem<Engine::PhysicsWorld>();
    Engine::GameObject* tower = scene.CreateObject("Tower");
    for (int i = 0; i < blocks; ++i) {
        Engine::GameObject* b = scene.CreateObject("Block", &tower->transform());
        b->transform().SetLocalPosition({0.0f, 0.5f + static_cast<float>(i), 0.0f});
        if (i % 2 == 1) b->AddComponent<Engine::RigidBody>()->SetIsKinematic(true);
        b->AddComponent<Engine::BoxCollider>(glm::vec3(3.0f, 1.0f, 3.0f));
    }
    std::vector<Engine::Transform*> swinging;
    for (int i = 0; i < 2; ++i) {
        // Pivot on the axis, body 8.7 out: turning the pivot swings the block in.
        Engine::GameObject* p = scene.CreateObject("Arriving", &tower->transform());
        p->transform().SetLocalPosition({0.0f, 0.5f + static_cast<float>(blocks + i), 0.0f});
        p->AddComponent<Engine::RigidBody>()->SetIsKinematic(true);
        p->AddComponent<Engine::BoxCollider>(glm::vec3(3.0f, 1.0f, 3.0f))->SetCenter({0.0f, 0.0f, 8.7f});
        swinging.push_back(&p->transform());
    }
    const float dt = 0.02f;
    for (int i = 0; i < 200; ++i) physics->OnPhysicsStep(dt);  // settle: everything resting is asleep

    float angle = 90.0f;
    for (auto _ : state) {
        angle += 0.5f;
        if (angle > 180.0f) angle = 90.0f;
        swinging[0]->SetLocalEulerAngles({0.0f, angle, 0.0f});
        swinging[1]->SetLocalEulerAngles({0.0f, -angle, 0.0f});
        physics->OnPhysicsStep(dt);
    }
    state.counters["synced"] = physics->stats().syncedLastStep;
}
BENCHMARK(BM_PhysicsStepRestingTower)->Arg(100)->Arg(10000);

}  // namespace
