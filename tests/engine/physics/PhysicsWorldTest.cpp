/*
 * Tests the physics world from outside: what rays hit, what gets synced, which body a collider
 * belongs to, and what happens to bad input and at teardown. Most tests build a World, change
 * transforms or components, run some steps and compare poses, ray hits or the counters in stats()
 * with values worked out by hand. Rays are often cast before any step, so queries have to see
 * objects and sizes as they stand at that moment. The teardown test makes its own scene because it
 * has to choose when the scene is freed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using PhysicsTest::ContactLog;
using PhysicsTest::World;
using Body = World::Body;

// Along the z axis the trigger spans 1.5 to 2.5, `near` 4.5 to 5.5 and `far` 9.5 to 10.5. `near`
// has no body and `far` has one, so the hit's rigidbody is checked both as null and as set.
TEST(PhysicsWorldTest, RaycastFindsTheNearestColliderAndSkipsTriggersUnlessAsked) {
    World w;
    auto* near = w.Box("near", {0, 0, 5}, {1, 1, 1}, Body::None);
    auto* far = w.Box("far", {0, 0, 10}, {1, 1, 1}, Body::Kinematic);
    auto* trigger = w.Box("trigger", {0, 0, 2}, {1, 1, 1}, Body::None);
    trigger->GetComponent<Engine::Collider>()->SetIsTrigger(true);

    auto hit = w.physics->Raycast({0, 0, 0}, {0, 0, 2});  // direction need not be unit
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, near->GetComponent<Engine::Collider>());
    EXPECT_EQ(hit->rigidbody, nullptr);
    // Distance is in world units although the direction had length 2: 4.5 and not 2.25.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->point.z, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);

    hit = w.physics->Raycast({0, 0, 0}, {0, 0, 1}, 100.0f, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, trigger->GetComponent<Engine::Collider>());

    // Starting at z 7 puts `near` behind the ray, which leaves `far` as the first thing ahead.
    hit = w.physics->Raycast({0, 0, 7}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, far->GetComponent<Engine::RigidBody>());

    // The nearest solid face is at 4.5, just past a reach of 4.
    EXPECT_FALSE(w.physics->Raycast({0, 0, 0}, {0, 0, 1}, 4.0f)) << "beyond reach";
    EXPECT_FALSE(w.physics->Raycast({0, 0, 0}, {0, 1, 0}));
    // A direction with no length or with a NaN in it counts as a miss, not as an error.
    EXPECT_FALSE(w.physics->Raycast({0, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(w.physics->Raycast({0, 0, 0}, {0, 0, NAN}));
}

// A resting tower costs nothing per step: nothing of it is synced until
// something in it moves, and then only that.
TEST(PhysicsWorldTest, OnlyWhatMovesIsSynced) {
    World w;
    auto* tower = w.scene.CreateObject("Tower");
    std::vector<Engine::GameObject*> blocks;
    // Odd blocks are kinematic and even ones static. That gives 20 static colliders and 20 bodies,
    // and the figure on top makes 21. The top block's centre is at 39.5, so its upper face is at
    // 40 and the figure's centre at 40.5 starts it exactly at rest.
    for (int i = 0; i < 40; ++i)
        blocks.push_back(
            w.Box("block", {0, 0.5f + i, 0}, {3, 1, 3}, i % 2 ? Body::Kinematic : Body::None, &tower->transform()));
    auto* figure = w.Box("figure", {0, 40.5f, 0}, {1, 1, 1}, Body::Dynamic);
    // 150 steps are three seconds, time enough for the figure to fall asleep.
    w.Steps(150);
    ASSERT_TRUE(figure->GetComponent<Engine::RigidBody>()->IsSleeping());
    EXPECT_EQ(w.physics->stats().syncedLastStep, 0);
    EXPECT_EQ(w.physics->stats().bodies, 21);
    EXPECT_EQ(w.physics->stats().staticColliders, 20);

    // Setting poses to what they already are costs nothing and wakes nobody.
    blocks[3]->transform().SetPosition(blocks[3]->transform().position());
    // Block 3 is kinematic and block 4 static, so with the dynamic figure every kind of body is
    // covered.
    blocks[4]->transform().SetPosition(blocks[4]->transform().position());
    figure->transform().SetPosition(figure->transform().position());
    w.Steps(1);
    EXPECT_EQ(w.physics->stats().syncedLastStep, 0);
    EXPECT_TRUE(figure->GetComponent<Engine::RigidBody>()->IsSleeping());

    // Index 7 is odd, so this turns a kinematic block. Its 39 siblings must stay out of the count.
    blocks[7]->transform().SetLocalEulerAngles({0, 10, 0});
    w.Steps(1);
    EXPECT_EQ(w.physics->stats().syncedLastStep, 1);
    w.Steps(3);
    EXPECT_EQ(w.physics->stats().syncedLastStep, 0) << "at rest again after its last sweep";

    // Moving the tower's root moves every block in it, static ones included.
    tower->transform().SetPosition({0, 10, 0});
    w.Steps(1);
    // A lower bound, because the figure is not a child of the tower and may be synced as well once
    // its support has moved.
    EXPECT_GE(w.physics->stats().syncedLastStep, 40);
    // At x 1 the ray passes beside the figure's starting place, which reaches to 0.5, but still
    // meets the block, which reaches to 1.5. The block's centre goes from 39.5 to 49.5, so its top
    // is at 50.
    auto hit = w.physics->Raycast({1, 100, 0}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 50.0f, 1e-3f) << "the top block moved with its parent";
}

// `body` has no collider of its own, so its shape is whatever its children bring. Attachment is
// read after a step has followed each change of parent.
TEST(PhysicsWorldTest, CollidersJoinTheirNearestBodyAndLeaveItWhenMovedAway) {
    World w;
    auto* body = w.scene.CreateObject("body");
    auto* rb = body->AddComponent<Engine::RigidBody>();
    rb->SetUseGravity(false);
    auto* part = w.scene.CreateObject("part", &body->transform());
    part->transform().SetLocalPosition({2, 0, 0});
    auto* collider = part->AddComponent<Engine::BoxCollider>();
    auto* loose = w.Box("loose", {-5, 0, 0}, {1, 1, 1}, Body::None);
    w.Steps(1);
    EXPECT_EQ(collider->attachedRigidbody(), rb);
    EXPECT_EQ(loose->GetComponent<Engine::Collider>()->attachedRigidbody(), nullptr);
    EXPECT_EQ(w.physics->stats().staticColliders, 1);

    // The two colliders swap roles: `loose` joins the body and `part` becomes static, so the
    // static count stays at 1. Changing parents keeps world positions, which is why `loose` is
    // still looked for at x -5 below.
    loose->transform().SetParent(&body->transform());
    part->transform().SetParent(nullptr);
    w.Steps(1);
    EXPECT_EQ(loose->GetComponent<Engine::Collider>()->attachedRigidbody(), rb);
    EXPECT_EQ(collider->attachedRigidbody(), nullptr);
    EXPECT_EQ(w.physics->stats().staticColliders, 1);

    // The body now moves with `loose` as its shape: a ray finds it at its new place.
    rb->SetVelocity({0, 0, 1});
    // 50 steps of 0.02 s at 1 m/s move the body, and `loose` with it, to z 1.
    w.Steps(50);
    auto hit = w.physics->Raycast({-5, 10, 1}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, rb);
    EXPECT_NEAR(loose->transform().position().z, 1.0f, 1e-3f);

    // A disabled body no longer claims colliders, so `loose` turns static beside `part` and the
    // count becomes 2.
    body->GetComponent<Engine::RigidBody>()->SetEnabled(false);
    w.Steps(1);
    EXPECT_EQ(loose->GetComponent<Engine::Collider>()->attachedRigidbody(), nullptr);
    EXPECT_EQ(w.physics->stats().bodies, 0);
    EXPECT_EQ(w.physics->stats().staticColliders, 2);

    // A body added to an object that already has a collider takes it over.
    auto* late = part->AddComponent<Engine::RigidBody>();
    // Ten steps are 0.2 s, in which free fall covers about 0.2 m, clearly more than the 0.1 asked
    // for.
    w.Steps(10);
    EXPECT_EQ(collider->attachedRigidbody(), late);
    EXPECT_EQ(w.physics->stats().staticColliders, 1);
    EXPECT_LT(part->transform().position().y, -0.1f) << "it falls now";

    // Deactivating drops the body from the count at once, with no step between. Coming back is
    // checked after a step, and the collider must find the same body again.
    part->SetActive(false);
    EXPECT_EQ(w.physics->stats().bodies, 0);
    part->SetActive(true);
    w.Steps(1);
    EXPECT_EQ(w.physics->stats().bodies, 1);
    EXPECT_EQ(collider->attachedRigidbody(), late);
}

// Blocks wait hidden high up and are then set at their height in one go. Such a
// jump is a teleport, not a sweep at thousands of metres per second that would
// fling whatever it lands beside.
TEST(PhysicsWorldTest, KinematicJumpIsATeleportNotAWildSweep) {
    World w;
    // Without gravity, any speed the figure gains must come from the block.
    w.physics->SetGravity({0, 0, 0});
    auto* figure = w.Box("figure", {0, 0.5f, 0}, {1, 1, 1}, Body::Dynamic);
    auto* rb = figure->GetComponent<Engine::RigidBody>();
    auto* block = w.Box("block", {0, 100, 0}, {3, 1, 3}, Body::Kinematic);
    w.Steps(5);
    // The drop is 98.55 m in one step, which as a sweep would be over 4900 m/s. The block's
    // underside ends at 0.95 and the figure's top is at 1.0, so pushing out this 0.05 overlap may
    // give only a modest speed.
    block->transform().SetPosition({0, 1.45f, 0});  // just overlapping the figure's top
    w.Steps(3);
    EXPECT_LT(glm::length(rb->velocity()), 5.0f);

    // A real sweep still carries its speed into what it meets.
    rb->SetPosition({2.5f, 0.5f, 0});
    rb->SetVelocity({0, 0, 0});
    block->transform().SetPosition({0, 0.5f, 0});
    w.Steps(3);
    // 0.1 m per step is 5 m/s, and five steps close the gap of 0.5. The block has to be moved
    // before each step, since its speed comes from the change of pose.
    for (int i = 0; i < 5; ++i) {
        block->transform().SetPosition(block->transform().position() + glm::vec3(0.1f, 0, 0));
        w.Steps(1);
    }
    EXPECT_GT(rb->velocity().x, 2.0f);
}

// `scale` is set on the object, and `expectedExtents` are the half sizes in the world after that
// scale is applied.
struct ShapeCase {
    const char* name;
    std::function<Engine::Collider*(Engine::GameObject*)> add;
    glm::vec3 scale;
    glm::vec3 expectedExtents;
};

class ShapeTest : public ::testing::TestWithParam<ShapeCase> {};

// Bounds and the simulated shape agree on size, centre offset and scale.
TEST_P(ShapeTest, BoundsAndRaysSeeTheScaledShapeAtItsCentre) {
    const ShapeCase& sc = GetParam();
    World w;
    auto* o = w.scene.CreateObject("shape");
    o->transform().SetPosition({10, 0, 0});
    o->transform().SetLocalScale(sc.scale);
    Engine::Collider* c = sc.add(o);
    c->SetCenter({0, 1, 0});
    // The centre offset is local, so it is scaled too: an offset of 1 under the sphere's y scale
    // of 3 ends up 3 above the object.
    const glm::vec3 center(10, sc.scale.y, 0);
    const Engine::Bounds b = c->bounds();
    EXPECT_NEAR(glm::length(b.center - center), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::length(b.extents - sc.expectedExtents), 0.0f, 1e-4f);

    // Each ray starts 20 units out and heads for the centre, so it must stop one extent short of
    // it. For the box these points are x 10 + 1 = 11 and y 1 + 1 = 2.
    auto hitX = w.physics->Raycast(center + glm::vec3(20, 0, 0), {-1, 0, 0});
    auto hitY = w.physics->Raycast(center + glm::vec3(0, 20, 0), {0, -1, 0});
    ASSERT_TRUE(hitX);
    ASSERT_TRUE(hitY);
    EXPECT_NEAR(hitX->point.x, center.x + sc.expectedExtents.x, 1e-3f);
    EXPECT_NEAR(hitY->point.y, center.y + sc.expectedExtents.y, 1e-3f);
}

// The box's x is 1 * 2 / 2 = 1. The sphere stays round and follows the largest scale, 0.5 * 3 =
// 1.5 on all axes. The capsule's height of 3 includes its caps, so it reaches 1.5 along its axis
// and its radius of 0.5 across.
INSTANTIATE_TEST_SUITE_P(
    Shapes, ShapeTest,
    ::testing::Values(
        ShapeCase{"Box",
                  [](Engine::GameObject* o) { return o->AddComponent<Engine::BoxCollider>(glm::vec3(1, 2, 3)); },
                  {2, 1, 1},
                  {1, 1, 1.5f}},
        ShapeCase{"Sphere",
                  [](Engine::GameObject* o) { return o->AddComponent<Engine::SphereCollider>(0.5f); },
                  {1, 3, 1},
                  {1.5f, 1.5f, 1.5f}},
        ShapeCase{"CapsuleAlongX",
                  [](Engine::GameObject* o) { return o->AddComponent<Engine::CapsuleCollider>(0.5f, 3.0f, 0); },
                  {1, 1, 1},
                  {1.5f, 0.5f, 0.5f}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsWorldTest, ResizingAColliderTakesEffect) {
    World w;
    auto* box = w.Box("box", {0, 0, 0}, {1, 1, 1}, Body::Kinematic);
    ASSERT_NEAR(w.physics->Raycast({5, 0, 0}, {-1, 0, 0})->point.x, 0.5f, 1e-3f);
    // The new size must be seen by the very next ray, with no step between. The cast relies on Box
    // having added a BoxCollider.
    static_cast<Engine::BoxCollider*>(box->GetComponent<Engine::Collider>())->SetSize({4, 1, 1});
    EXPECT_NEAR(w.physics->Raycast({5, 0, 0}, {-1, 0, 0})->point.x, 2.0f, 1e-3f);
}

TEST(PhysicsWorldTest, BadShapeSizesAndPosesNeverCrash) {
    World w;
    // Capturing starts before the bad objects are made, so warnings from creation and from
    // stepping are both kept.
    Engine::LogCapture log;
    w.Box("ground", {0, -0.5f, 0}, {10, 1, 10}, Body::None);
    auto* flat = w.Box("flat", {0, 2, 0}, {0, -1, NAN}, Body::Dynamic);
    auto* capsule = w.scene.CreateObject("capsule");
    capsule->AddComponent<Engine::RigidBody>();
    capsule->AddComponent<Engine::CapsuleCollider>(0.5f, 2.0f, 7);
    auto* lost = w.Box("lost", {0, 0, 0}, {1, 1, 1}, Body::Kinematic);
    // The object begins with a good pose and gets the NaN before the first step.
    lost->transform().SetPosition({NAN, 0, 0});
    w.Steps(30);
    EXPECT_TRUE(log.Contains("zero, negative or non-finite size"));
    EXPECT_TRUE(log.Contains("direction 7"));
    EXPECT_TRUE(log.Contains("non-finite pose"));
    EXPECT_TRUE(std::isfinite(flat->transform().position().y));
    // After all this the world must still answer queries.
    EXPECT_TRUE(w.physics->Raycast({0, 10, 0}, {0, -1, 0}));
}

TEST(PhysicsWorldTest, ComponentsWithoutAWorldWarnAndDoNothing) {
    // A bare Scene is used because World would add the physics system itself.
    Engine::Scene scene;
    Engine::LogCapture log;
    auto* o = scene.CreateObject("orphan");
    auto* rb = o->AddComponent<Engine::RigidBody>();
    auto* c = o->AddComponent<Engine::BoxCollider>();
    scene.Frame(0.02);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 2);
    EXPECT_EQ(c->attachedRigidbody(), nullptr);
    EXPECT_EQ(o->transform().position(), glm::vec3(0.0f));
    // With no world to act in, the force is dropped and the velocity stays zero.
    rb->AddForce({1, 0, 0});
    EXPECT_EQ(rb->velocity(), glm::vec3(0.0f));
}

}  // namespace

namespace {

// Creates another of itself, with a body, whenever it is destroyed: the scene's
// teardown gives up after a few rounds and frees the world with bodies left.
class Respawner : public Engine::Component {
public:
    // These counters are shared by all instances and outlive the scene, so they can be read after
    // it is gone. `created` and `freed` follow the constructor and destructor, `destroyed` the
    // OnDestroy calls.
    static inline int created = 0, destroyed = 0, freed = 0;
    Respawner() { ++created; }
    ~Respawner() override { ++freed; }

protected:
    void OnDestroy() override {
        ++destroyed;
        Engine::GameObject* o = scene().CreateObject("again");
        o->AddComponent<Engine::RigidBody>();
        o->AddComponent<Engine::BoxCollider>();
        o->AddComponent<Respawner>();
    }
};

TEST(PhysicsWorldTest, WorldFreedBeforeLeftoverBodiesLetsThemGoCleanly) {
    // Statics keep their values between runs in one process, so each run starts from zero.
    Respawner::created = Respawner::destroyed = Respawner::freed = 0;
    auto scene = std::make_unique<Engine::Scene>();
    scene->AddSystem<Engine::PhysicsWorld>();
    Engine::GameObject* o = scene->CreateObject("first");
    o->AddComponent<Engine::RigidBody>();
    o->AddComponent<Engine::BoxCollider>();
    o->AddComponent<Respawner>();
    scene->Frame(0.02);
    // Under AddressSanitizer a body still pointing at the freed world shows here.
    scene.reset();
    // Every OnDestroy makes one more, so `created` stays one ahead: after n rounds it is n + 1
    // against n. The last one gets no OnDestroy, but its destructor must still run, which the next
    // check confirms.
    EXPECT_GT(Respawner::created, Respawner::destroyed) << "some bodies outlived the world";
    EXPECT_EQ(Respawner::freed, Respawner::created);
}

}  // namespace
