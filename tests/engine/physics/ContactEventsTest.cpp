/*
 * Runs small physics worlds step by step and checks what colliding objects are told: one report on
 * each side when a contact begins, with matching but mirrored data. A ContactLog on each object
 * records the collisions and triggers it hears of, and the tests read those lists after stepping.
 * Boxes are given by centre and size, so resting heights and meeting points can be worked out by
 * hand. Further tests cover triggers, child colliders, destruction inside a callback, and
 * switching a body's detection or a collider off and on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/SphereCollider.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using PhysicsTest::ContactLog;
using PhysicsTest::World;
using Body = World::Body;

TEST(ContactEventsTest, FallingBoxRestsOnStaticBoxWithOneEnterOnEachSide) {
    World w;
    // One unit high and centred at -0.5, so its top lies at y = 0 and a unit box rests with its
    // centre at 0.5.
    auto* ground = w.Box("ground", {0, -0.5f, 0}, {10, 1, 10}, Body::None);
    auto* box = w.Box("box", {0, 3, 0}, {1, 1, 1}, Body::Dynamic);
    auto* groundLog = ground->AddComponent<ContactLog>();
    auto* boxLog = box->AddComponent<ContactLog>();

    // Long enough to land, settle and fall asleep: none of that may re-enter.
    w.Steps(250);

    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
    EXPECT_TRUE(box->GetComponent<Engine::RigidBody>()->IsSleeping());
    ASSERT_EQ(boxLog->collisions.size(), 1u);
    ASSERT_EQ(groundLog->collisions.size(), 1u);

    const ContactLog::Hit& onBox = boxLog->collisions[0];
    EXPECT_EQ(onBox.other, "ground");
    // The static ground has no rigid body to report; its own log below does get the box's body.
    EXPECT_EQ(onBox.otherBody, nullptr);
    ASSERT_FALSE(onBox.contacts.empty());
    for (const Engine::ContactPoint& cp : onBox.contacts) {
        EXPECT_GT(cp.normal.y, 0.9f) << "the box's normals point from the ground toward the box";
        // Separation is the gap along the normal: zero when touching, negative when overlapping.
        EXPECT_LE(cp.separation, 0.0f);
        EXPECT_NEAR(cp.point.y, 0.0f, 0.1f);
        // "This" and "other" are seen from the listener, so the two sides get them the opposite
        // way round.
        EXPECT_EQ(cp.thisCollider, box->GetComponent<Engine::Collider>());
        EXPECT_EQ(cp.otherCollider, ground->GetComponent<Engine::Collider>());
    }
    // It hit after falling 2.5 m, at sqrt(2 g h) = 7 m/s: the ground comes up at the box that fast.
    EXPECT_NEAR(onBox.relativeVelocity.y, std::sqrt(2.0f * 9.81f * 2.5f), 0.3f);
    // The impulse on the box points up, against its fall.
    EXPECT_GT(onBox.impulse.y, 3.0f);

    const ContactLog::Hit& onGround = groundLog->collisions[0];
    EXPECT_EQ(onGround.other, "box");
    EXPECT_EQ(onGround.otherBody, box->GetComponent<Engine::RigidBody>());
    EXPECT_EQ(onGround.step, onBox.step);
    // Both sides describe the same contact in the same step: equal point counts, with normals and
    // impulses reversed.
    ASSERT_EQ(onGround.contacts.size(), onBox.contacts.size());
    EXPECT_LT(onGround.contacts[0].normal.y, -0.9f);
    EXPECT_NEAR(onGround.impulse.y, -onBox.impulse.y, 1e-4f);
    EXPECT_EQ(w.physics->stats().touchingPairs, 1);
}

// The tower's blocks swing in around the vertical axis: pivot on the axis,
// body 8.7 out. Coming from +x, the block meets a figure standing at depth -8.7.
TEST(ContactEventsTest, SwingingKinematicBlockHitsStandingBodyAndBothSidesHear) {
    World w;
    w.Box("ground", {0, -0.5f, -8.7f}, {4, 1, 4}, Body::None);
    auto* figure = w.Box("figure", {0, 0.5f, -8.7f}, {1, 1, 1}, Body::Dynamic);
    auto* pivot = w.scene.CreateObject("block");
    pivot->transform().SetPosition({0, 0.5f, 0});
    // At 90 degrees the collider's local +Z points along +X, which puts it at x = 8.7. Turning on
    // to 180 brings it to z = -8.7, where the figure stands.
    pivot->transform().SetLocalEulerAngles({0, 90, 0});
    pivot->AddComponent<Engine::RigidBody>()->SetIsKinematic(true);
    pivot->AddComponent<Engine::BoxCollider>(glm::vec3(3, 0.9f, 3))->SetCenter({0, 0, 8.7f});
    auto* figureLog = figure->AddComponent<ContactLog>();
    auto* blockLog = pivot->AddComponent<ContactLog>();
    w.Steps(10);  // the figure settles on the ground
    // The figure has already reported its landing on the ground; dropping that leaves the block's
    // hit as the only entry.
    figureLog->collisions.clear();

    // A negative value means no hit yet and also keeps the sweep below going.
    float hitAngle = -1.0f;
    // One degree at radius 8.7 moves the block about 0.15 a step, and the sweep ends at the first
    // contact. That is expected near 180 - 13.2 = 166.8 degrees.
    for (float angle = 90.0f; angle <= 180.0f && hitAngle < 0; angle += 1.0f) {
        pivot->transform().SetLocalEulerAngles({0, angle, 0});
        w.Steps(1);
        if (!blockLog->collisions.empty()) hitAngle = angle;
    }
    // Faces meet when the arc between the centres is about 1.5 + 0.5: 2 / 8.7 rad short of 180.
    EXPECT_NEAR(hitAngle, 180.0f - glm::degrees(2.0f / 8.7f), 3.0f);

    ASSERT_EQ(blockLog->collisions.size(), 1u);
    ASSERT_EQ(figureLog->collisions.size(), 1u);
    const ContactLog::Hit& onFigure = figureLog->collisions[0];
    EXPECT_EQ(onFigure.other, "block");
    EXPECT_EQ(onFigure.otherBody, pivot->GetComponent<Engine::RigidBody>());
    ASSERT_FALSE(onFigure.contacts.empty());
    const Engine::ContactPoint& cp = onFigure.contacts[0];
    EXPECT_NEAR(cp.point.x, 0.5f, 0.25f) << "on the figure's face toward the block";
    EXPECT_NEAR(cp.point.z, -8.7f, 0.6f);
    // The block comes from +x, so the normal toward the figure points to -x; the block's own log
    // has it reversed.
    EXPECT_LT(cp.normal.x, -0.7f);
    // The block's sweep shows in the relative velocity and pushes the figure away.
    EXPECT_LT(onFigure.relativeVelocity.x, -1.0f);
    EXPECT_EQ(blockLog->collisions[0].other, "figure");
    EXPECT_GT(blockLog->collisions[0].contacts[0].normal.x, 0.7f);
    w.Steps(3);
    // The block stopped turning when the loop ended, so this is speed the figure kept from the
    // hit.
    EXPECT_LT(figure->GetComponent<Engine::RigidBody>()->velocity().x, -0.5f);
}

// The figure stands on a block with gravity off: nothing presses it down, so
// its gap wobbles around zero. Only a real lift and return is a new landing.
TEST(ContactEventsTest, WeightlessBodyOnABlockReentersOnlyAfterAClearLift) {
    World w;
    // Its top is at y = 1, so the figure just touches at a centre height of 1.5, and 1.49 starts
    // it 1 cm deep.
    w.Box("block", {0, 0.5f, 0}, {3, 1, 3}, Body::Kinematic);
    auto* figure = w.Box("figure", {0, 1.49f, 0}, {1, 1, 1}, Body::Dynamic);
    auto* rb = figure->GetComponent<Engine::RigidBody>();
    rb->SetUseGravity(false);
    // Leaves up and down as the figure's only freedom, so height alone decides whether it touches.
    rb->SetConstraints(Engine::RigidbodyConstraints::FreezePositionX | Engine::RigidbodyConstraints::FreezePositionZ |
                       Engine::RigidbodyConstraints::FreezeRotation);
    auto* log = figure->AddComponent<ContactLog>();
    // Clears the velocity as well as setting the height, so that speed left from an earlier
    // contact does not carry the figure away from the height under test.
    auto placeAt = [&](float y, int steps) {
        rb->SetPosition({0, y, 0});
        rb->SetVelocity({0, 0, 0});
        w.Steps(steps);
    };
    placeAt(1.49f, 3);
    ASSERT_EQ(log->collisions.size(), 1u);
    // These three heights mean a gap of 5 mm, exact touch and 3 mm of overlap.
    placeAt(1.505f, 3);
    placeAt(1.5f, 3);
    placeAt(1.497f, 3);
    EXPECT_EQ(log->collisions.size(), 1u) << "millimetres of wobble are not a new landing";
    // A gap of 20 cm ends the contact, so the return to 1.495 counts as a second landing.
    placeAt(1.7f, 3);
    placeAt(1.495f, 3);
    EXPECT_EQ(log->collisions.size(), 2u);
}

// One pairing of a moving body with a standing box; the name becomes part of the test's name.
struct TriggerCase {
    const char* name;
    Body mover;
    bool moverIsTrigger;  // else the standing object is the trigger
};

class TriggerTest : public ::testing::TestWithParam<TriggerCase> {};

// Something passes through a trigger: both report once, nothing is pushed and no
// contact is reported, whichever of the two is the trigger.
TEST_P(TriggerTest, PassingThroughReportsOnceOnBothSidesWithoutPushing) {
    const TriggerCase& tc = GetParam();
    World w;
    // Without gravity the dynamic mover keeps to the line through the standing box.
    w.physics->SetGravity({0, 0, 0});
    auto* standing = w.Box("standing", {0, 0, 0}, {1, 1, 1}, Body::None);
    auto* mover = w.Box("mover", {-3, 0, 0}, {1, 1, 1}, tc.mover);
    (tc.moverIsTrigger ? mover : standing)->GetComponent<Engine::Collider>()->SetIsTrigger(true);
    auto* standingLog = standing->AddComponent<ContactLog>();
    auto* moverLog = mover->AddComponent<ContactLog>();
    auto* rb = mover->GetComponent<Engine::RigidBody>();
    if (tc.mover == Body::Dynamic) rb->SetVelocity({5, 0, 0});

    // A kinematic mover goes 60 times 0.1, from -3 to 3. The unit boxes overlap only while its x
    // is between -1 and 1, so it enters and also leaves.
    for (int i = 0; i < 60; ++i) {
        if (tc.mover == Body::Kinematic)
            mover->transform().SetPosition(mover->transform().position() + glm::vec3(0.1f, 0, 0));
        w.Steps(1);
    }

    EXPECT_GT(mover->transform().position().x, 2.0f) << "went through";
    if (tc.mover == Body::Dynamic) {
        EXPECT_NEAR(rb->velocity().x, 5.0f, 1e-4f) << "a trigger never pushes";
    }
    // A single entry for the whole passage: the steps spent inside do not report again.
    EXPECT_EQ(moverLog->triggers, std::vector<std::string>{"standing"});
    EXPECT_EQ(standingLog->triggers, std::vector<std::string>{"mover"});
    EXPECT_TRUE(moverLog->collisions.empty());
    EXPECT_TRUE(standingLog->collisions.empty());
}

INSTANTIATE_TEST_SUITE_P(Pairs, TriggerTest,
                         ::testing::Values(TriggerCase{"KinematicThroughStaticTrigger", Body::Kinematic, false},
                                           TriggerCase{"DynamicThroughStaticTrigger", Body::Dynamic, false},
                                           TriggerCase{"KinematicTriggerOverStaticBox", Body::Kinematic, true},
                                           TriggerCase{"DynamicTriggerThroughStaticBox", Body::Dynamic, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A coin rides on a swinging block: its trigger moves with the block's turn
// (its parent), not its own transform, and still meets the figure.
TEST(ContactEventsTest, TriggerCarriedByAParentReportsWhenSweptIntoABody) {
    World w;
    w.physics->SetGravity({0, 0, 0});
    auto* figure = w.Box("figure", {0, 0.5f, -8.7f}, {1, 1, 1}, Body::Dynamic);
    auto* pivot = w.scene.CreateObject("block");
    pivot->transform().SetLocalEulerAngles({0, 90, 0});
    pivot->AddComponent<Engine::RigidBody>()->SetIsKinematic(true);
    auto* coin = w.scene.CreateObject("coin", &pivot->transform());
    coin->transform().SetLocalPosition({0, 0.5f, 8.7f});
    // The coin has a body of its own, so reports carry its name and not that of the block it rides
    // on.
    coin->AddComponent<Engine::RigidBody>()->SetIsKinematic(true);
    coin->AddComponent<Engine::SphereCollider>(0.6f)->SetIsTrigger(true);
    auto* figureLog = figure->AddComponent<ContactLog>();
    auto* coinLog = coin->AddComponent<ContactLog>();
    w.Steps(2);
    // The coin starts at x = 8.7, far from the figure, so nothing may be reported yet.
    EXPECT_TRUE(figureLog->triggers.empty());

    // Two degrees move the coin about 0.3 a step, well under its width of 1.2, so it cannot jump
    // over the figure between steps.
    for (float angle = 90.0f; angle <= 180.0f; angle += 2.0f) {
        pivot->transform().SetLocalEulerAngles({0, angle, 0});
        w.Steps(1);
    }
    EXPECT_EQ(figureLog->triggers, std::vector<std::string>{"coin"});
    EXPECT_EQ(coinLog->triggers, std::vector<std::string>{"figure"});
    EXPECT_TRUE(figureLog->collisions.empty());
    // With gravity off, any speed here could only come from a push, which a trigger must not give.
    EXPECT_NEAR(glm::length(figure->GetComponent<Engine::RigidBody>()->velocity()), 0.0f, 1e-5f);
}

TEST(ContactEventsTest, StaticAndKinematicNeverTouch) {
    World w;
    w.Box("wall", {0, 0, 0}, {1, 1, 1}, Body::None);
    auto* block = w.Box("block", {-3, 0, 0}, {1, 1, 1}, Body::Kinematic);
    auto* log = block->AddComponent<ContactLog>();
    // Carries the block from -3 to 3, straight through the wall. Contact can move neither of them,
    // so the pair reports nothing.
    for (int i = 0; i < 60; ++i) {
        block->transform().SetPosition(block->transform().position() + glm::vec3(0.1f, 0, 0));
        w.Steps(1);
    }
    EXPECT_TRUE(log->collisions.empty());
    EXPECT_TRUE(log->triggers.empty());
}

// A collider on a child object is part of its parent's body: the body's object
// hears about the contact, and the other side sees the body's object.
TEST(ContactEventsTest, ChildColliderActsForTheBodyAboveIt) {
    World w;
    auto* ground = w.Box("ground", {0, -0.5f, 0}, {10, 1, 10}, Body::None);
    auto* figure = w.scene.CreateObject("figure");
    figure->transform().SetPosition({0, 2, 0});
    auto* rb = figure->AddComponent<Engine::RigidBody>();
    auto* model = w.scene.CreateObject("model", &figure->transform());
    // Half a unit up with a ball of radius 0.5 puts the ball's bottom exactly at the figure's
    // origin.
    model->transform().SetLocalPosition({0, 0.5f, 0});
    auto* ball = model->AddComponent<Engine::SphereCollider>(0.5f);
    auto* figureLog = figure->AddComponent<ContactLog>();
    auto* groundLog = ground->AddComponent<ContactLog>();
    w.Steps(1);
    // The collider finds its body on the parent, and the centre of mass follows the ball and not
    // the figure's origin.
    EXPECT_EQ(ball->attachedRigidbody(), rb);
    EXPECT_NEAR(rb->worldCenterOfMass().y, figure->transform().position().y + 0.5f, 1e-4f);

    w.Steps(100);
    // The ball's bottom rests on the ground, so the body's origin sits at 0.
    EXPECT_NEAR(figure->transform().position().y, 0.0f, 0.03f);
    ASSERT_EQ(figureLog->collisions.size(), 1u);
    EXPECT_EQ(figureLog->collisions[0].contacts[0].thisCollider, ball);
    ASSERT_EQ(groundLog->collisions.size(), 1u);
    EXPECT_EQ(groundLog->collisions[0].other, "figure");
    // The object reported is the body's, while the collider is still the one on the child that
    // touched.
    EXPECT_EQ(groundLog->collisions[0].otherCollider, ball);
}

struct DestroyCase {
    const char* name;
    bool destroySelf;
};

class DestroyInCallbackTest : public ::testing::TestWithParam<DestroyCase> {};

// Callbacks may destroy either side; later calls for a destroyed object are
// skipped, the other side still hears, and the world lets go of the body.
TEST_P(DestroyInCallbackTest, IsSafeAndStopsFurtherCalls) {
    const DestroyCase& dc = GetParam();
    World w;
    auto* ground = w.Box("ground", {0, -0.5f, 0}, {10, 1, 10}, Body::None);
    auto* box = w.Box("box", {0, 1, 0}, {1, 1, 1}, Body::Dynamic);
    auto* first = box->AddComponent<ContactLog>();
    // Two listeners on one object: the first destroys something, and the second shows whether the
    // remaining calls still go out.
    auto* second = box->AddComponent<ContactLog>();
    auto* groundLog = ground->AddComponent<ContactLog>();
    // Weak references turn false once their object is destroyed, so they can be tested where a raw
    // pointer would dangle.
    Engine::Weak<Engine::GameObject> boxRef(box), groundRef(ground);
    int firstCalls = 0, secondCalls = 0;
    first->onCollision = [&](const Engine::Collision& c) {
        ++firstCalls;
        // The collision's gameObject is the other side, here the ground.
        w.scene.Destroy(dc.destroySelf ? box : c.gameObject);
    };
    second->onCollision = [&](const Engine::Collision&) { ++secondCalls; };

    w.Steps(60);

    EXPECT_EQ(firstCalls, 1);
    if (dc.destroySelf) {
        EXPECT_FALSE(boxRef);
        EXPECT_TRUE(groundRef);
        EXPECT_EQ(secondCalls, 0) << "no call after its object was destroyed";
        EXPECT_EQ(groundLog->collisions.size(), 1u) << "the other side still hears of the contact";
        // The world's counters must fall too, or it would still hold a body whose object is gone.
        EXPECT_EQ(w.physics->stats().bodies, 0);
    } else {
        EXPECT_TRUE(boxRef);
        EXPECT_FALSE(groundRef);
        // The box is still alive, so its second listener hears of the contact even though the
        // first has asked for the ground's destruction.
        EXPECT_EQ(secondCalls, 1);
        EXPECT_LT(box->transform().position().y, -1.0f) << "the ground is gone: the box falls";
        EXPECT_EQ(w.physics->stats().staticColliders, 0);
    }
    EXPECT_EQ(w.physics->stats().touchingPairs, 0);
}

INSTANTIATE_TEST_SUITE_P(Sides, DestroyInCallbackTest,
                         ::testing::Values(DestroyCase{"Self", true}, DestroyCase{"Other", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContactEventsTest, CollisionDetectionOffLetsABodyFallThroughSilently) {
    World w;
    auto* ground = w.Box("ground", {0, -0.5f, 0}, {10, 1, 10}, Body::None);
    // Starts exactly at its resting height, so the first contact comes without a fall.
    auto* box = w.Box("box", {0, 0.5f, 0}, {1, 1, 1}, Body::Dynamic);
    auto* log = box->AddComponent<ContactLog>();
    auto* groundLog = ground->AddComponent<ContactLog>();
    w.Steps(20);
    ASSERT_EQ(log->collisions.size(), 1u);
    ASSERT_NEAR(box->transform().position().y, 0.5f, 0.02f);

    auto* rb = box->GetComponent<Engine::RigidBody>();
    // The box loses its support and drops through the ground; the logs must keep their single
    // entry from before.
    rb->SetDetectCollisions(false);
    w.Steps(50);
    EXPECT_LT(box->transform().position().y, -3.0f);
    EXPECT_EQ(log->collisions.size(), 1u);
    EXPECT_EQ(groundLog->collisions.size(), 1u);
    auto hit = w.physics->Raycast({0, 10, 0}, {0, -1, 0}, 100.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, ground->GetComponent<Engine::Collider>()) << "rays skip it too";

    // Back on, above the ground: it lands and reports again.
    rb->SetPosition({0, 2, 0});
    // The box has been falling all this time, and that speed would otherwise carry over into the
    // new drop.
    rb->SetVelocity({0, 0, 0});
    rb->SetDetectCollisions(true);
    w.Steps(60);
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
    // Detection was off in between, so this landing is a new contact and adds a second entry.
    EXPECT_EQ(log->collisions.size(), 2u);
}

TEST(ContactEventsTest, DisabledColliderStopsCollidingAndComesBack) {
    World w;
    auto* ground = w.Box("ground", {0, -0.5f, 0}, {10, 1, 10}, Body::None);
    auto* box = w.Box("box", {0, 2, 0}, {1, 1, 1}, Body::Dynamic);
    auto* collider = ground->GetComponent<Engine::Collider>();
    collider->SetEnabled(false);
    w.Steps(40);
    EXPECT_LT(box->transform().position().y, 0.0f) << "fell into the disabled ground";
    // A disabled collider leaves the world's count of static colliders, not just the collision
    // results.
    EXPECT_EQ(w.physics->stats().staticColliders, 0);
    collider->SetEnabled(true);
    // Aimed at x = 4, z = 4, away from the box but within the ground's reach of 5. No step runs
    // after the collider is enabled, so the ray must already see it.
    auto hit = w.physics->Raycast({4, 10, 4}, {0, -1, 0});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, collider);
}

}  // namespace
