/*
 * Tests how a single body answers to constraints, forces, gravity, drag, sleep and refused values,
 * mostly by comparing its motion with hand calculations. A test changes the body between steps, or
 * from a contact callback, and reads velocity or pose afterwards. Bodies weigh 1 kg unless a test
 * sets the mass, so a force in newtons is also an acceleration in m/s^2. The expected numbers
 * depend on kStep and on the step counts, so changing either means working them out again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"

#include "tests/engine/physics/PhysicsTestSupport.h"

namespace {

using PhysicsTest::ContactLog;
using PhysicsTest::kStep;
using PhysicsTest::World;
using Body = World::Body;
using C = Engine::RigidbodyConstraints;

// The dot product of two unit quaternions is the cosine of half the angle between them, hence the
// factor 2. abs() is needed because q and -q are the same rotation, and min() keeps rounding above
// 1 from making acos return NaN. A quarter turn gives a dot of 0.707, so 45 degrees doubled to 90.
// Results lie between 0 and 180.
float AngleDegrees(const glm::quat& a, const glm::quat& b) {
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(glm::dot(glm::normalize(a), glm::normalize(b))))));
}

// The flags state the outcome by hand and must be kept in line with `constraints`. `turns` stands
// for rotation about any axis.
struct FreezeCase {
    const char* name;
    C constraints;
    bool xMoves, yMoves, zMoves, turns;
};

class FreezeTest : public ::testing::TestWithParam<FreezeCase> {};

// A box in mid-air is pushed along x by a sweeping kinematic block, along z by
// a force, pulled down by gravity and twisted by a torque. Frozen axes must
// not move at all; free ones must.
TEST_P(FreezeTest, FrozenAxesHoldUnderHitsForcesAndGravity) {
    const FreezeCase& fc = GetParam();
    World w;
    auto* box = w.Box("box", {0, 0, 0}, {1, 1, 1}, Body::Dynamic);
    auto* rb = box->GetComponent<Engine::RigidBody>();
    rb->SetConstraints(fc.constraints);
    // The sweeper's front face starts at x -0.7 and the box's near face is at -0.5, so at 0.1 per
    // step they meet after about two steps. It covers 2 m in all and ends up going through a box
    // that is frozen in x.
    auto* sweeper = w.Box("sweeper", {-1.2f, 0, 0}, {1, 1, 1}, Body::Kinematic);
    const glm::quat startRotation = box->transform().rotation();

    for (int i = 0; i < 20; ++i) {
        sweeper->transform().SetPosition(sweeper->transform().position() + glm::vec3(0.1f, 0, 0));
        // Force and torque last one step, so they are added again before each one.
        rb->AddForce({0, 0, 20});
        rb->AddTorque({2, 2, 2});
        w.Steps(1);
    }

    // Over 20 steps a free box falls about 0.8 m and 20 N carries it about 1.7 m along z, so the
    // limits below leave room for what the contact takes away.
    const glm::vec3 p = box->transform().position();
    const float turned = AngleDegrees(box->transform().rotation(), startRotation);
    if (fc.xMoves) {
        EXPECT_GT(p.x, 0.3f);
    } else {
        // Frozen axes are compared exactly, with no tolerance, since even a tiny drift would add
        // up over a long wait.
        EXPECT_EQ(p.x, 0.0f);
    }
    if (fc.yMoves) {
        EXPECT_LT(p.y, -0.5f);
    } else {
        EXPECT_EQ(p.y, 0.0f);
    }
    if (fc.zMoves) {
        EXPECT_GT(p.z, 0.5f);
    } else {
        EXPECT_EQ(p.z, 0.0f);
    }
    if (fc.turns) {
        EXPECT_GT(turned, 5.0f);
    } else {
        EXPECT_EQ(turned, 0.0f);
    }
}

// "Figure" leaves height as the one freedom, while "FreezePositionY" takes away height alone, so
// the two check gravity from opposite sides.
INSTANTIATE_TEST_SUITE_P(Constraints, FreezeTest,
                         ::testing::Values(FreezeCase{"None", C::None, true, true, true, true},
                                           FreezeCase{"FreezeRotation", C::FreezeRotation, true, true, true, false},
                                           FreezeCase{"FreezePositionY", C::FreezePositionY, true, false, true, true},
                                           FreezeCase{"Figure",
                                                      C::FreezePositionX | C::FreezePositionZ | C::FreezeRotation,
                                                      false, true, false, false},
                                           FreezeCase{"FreezeAll", C::FreezeAll, false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The simulation writes back only what it changed: a falling body that cannot
// turn keeps its rotation, Euler angles included, exactly as set.
TEST(RigidBodyTest, UnturnedBodyKeepsItsEulerAnglesAsSet) {
    World w;
    auto* box = w.Box("box", {0, 0, 0}, {1, 1, 1}, Body::Dynamic);
    // 370 is chosen because a trip through a quaternion would bring it back as 10. The fall
    // checked below shows that the pose was written during the run.
    box->transform().SetLocalEulerAngles({0, 370, 0});
    box->GetComponent<Engine::RigidBody>()->SetConstraints(C::FreezeRotation);
    w.Steps(20);
    EXPECT_LT(box->transform().position().y, -0.5f);
    EXPECT_EQ(box->transform().localEulerAngles(), glm::vec3(0, 370, 0));
}

// The figure waits frozen with gravity off; when it dies its constraints are
// released, gravity comes on and a force at a point sends it tumbling.
TEST(RigidBodyTest, ReleasedConstraintsAndForceAtPointMakeItTumble) {
    World w;
    auto* figure = w.Box("figure", {0, 5, 0}, {1, 1, 1}, Body::Dynamic);
    auto* rb = figure->GetComponent<Engine::RigidBody>();
    rb->SetUseGravity(false);
    rb->SetConstraints(C::FreezePositionX | C::FreezePositionZ | C::FreezeRotation);
    w.Steps(10);
    // Exact equality: while waiting, the figure may not creep at all.
    ASSERT_EQ(figure->transform().position(), glm::vec3(0, 5, 0));

    rb->SetConstraints(C::None);
    rb->SetUseGravity(true);
    // The force acts 0.5 m above the centre of mass. The torque (0, 0.5, 0) x (-300, 0, 0) is (0,
    // 0, 150), so the spin is positive about z and there is none about x.
    rb->AddForceAtPosition({-300, 0, 0}, rb->worldCenterOfMass() + glm::vec3(0, 0.5f, 0));
    w.Steps(1);
    // One step of 300 N on 1 kg, and 150 N m on a unit cube's 1/6 kg m^2.
    EXPECT_NEAR(rb->velocity().x, -300.0f * kStep, 0.01f);
    EXPECT_NEAR(rb->angularVelocity().z, 150.0f * 6.0f * kStep, 0.1f);
    EXPECT_NEAR(rb->angularVelocity().x, 0.0f, 1e-3f);

    const glm::quat before = figure->transform().rotation();
    w.Steps(4);
    // 150 * 6 * 0.02 gives 18 rad/s, which over four steps is 1.44 rad or about 82 degrees. The
    // window has to be short because AngleDegrees cannot tell angles beyond 180.
    EXPECT_NEAR(AngleDegrees(figure->transform().rotation(), before), glm::degrees(18.0f * 4 * kStep), 3.0f);
    w.Steps(16);
    // 21 steps have passed since the release. At -6 m/s that is about -2.5 m, and the height limit
    // asks for just 0.4 s of free fall.
    EXPECT_LT(figure->transform().position().x, -2.0f);
    EXPECT_LT(figure->transform().position().y, 5.0f - 0.5f * 9.81f * 0.4f * 0.4f + 0.05f) << "gravity is on";
}

// The same release, the way the game does it: from the contact callback of the
// block that knocks the figure off.
TEST(RigidBodyTest, ReleaseFromContactCallbackKnocksTheFigureOff) {
    World w;
    auto* figure = w.Box("figure", {0, 0.5f, 0}, {1, 1, 1}, Body::Dynamic);
    auto* rb = figure->GetComponent<Engine::RigidBody>();
    rb->SetUseGravity(false);
    rb->SetConstraints(C::FreezePositionX | C::FreezePositionZ | C::FreezeRotation);
    auto* log = figure->AddComponent<ContactLog>();
    // The body is changed while its own contact is being reported, and the changes must still take
    // effect. The pointer is captured by value and stays usable as long as the figure lives.
    log->onCollision = [rb](const Engine::Collision& c) {
        rb->SetConstraints(C::None);
        rb->SetUseGravity(true);
        // The block pushes along x and this force acts along z, so the z motion checked below
        // comes from the callback. For one step it gives 300 * 0.02 = 6 m/s.
        rb->AddForceAtPosition(glm::vec3(0, 0, 300), c.contacts.at(0).point);
    };
    // The gap is 0.3 m: the block's face is at -0.8, the figure's at -0.5. Five moves of 0.1 close
    // it and push a little further, then the block stands still and the figure flies on alone.
    auto* block = w.Box("block", {-1.3f, 0.5f, 0}, {1, 1, 1}, Body::Kinematic);
    for (int i = 0; i < 40; ++i) {
        if (i < 5) block->transform().SetPosition(block->transform().position() + glm::vec3(0.1f, 0, 0));
        w.Steps(1);
    }
    // Exactly one hit, so the force was applied once.
    ASSERT_EQ(log->collisions.size(), 1u);
    const glm::vec3 p = figure->transform().position();
    EXPECT_GT(p.z, 3.0f);
    EXPECT_LT(p.y, -0.5f);
    EXPECT_GT(glm::length(rb->angularVelocity()), 1.0f);
}

TEST(RigidBodyTest, KinematicBodyReleasedMidRunFallsAndLands) {
    World w;
    auto* ground = w.Box("ground", {0, -0.5f, 0}, {10, 1, 10}, Body::None);
    auto* box = w.Box("box", {0, 3, 0}, {1, 1, 1}, Body::Kinematic);
    auto* rb = box->GetComponent<Engine::RigidBody>();
    // The log sits on the ground, which has no body, so this also shows that a static collider's
    // object is told of contacts.
    auto* groundLog = ground->AddComponent<ContactLog>();
    w.Steps(20);
    EXPECT_EQ(box->transform().position().y, 3.0f);
    EXPECT_TRUE(rb->IsSleeping()) << "a kinematic body that does not move rests";

    rb->SetIsKinematic(false);
    // The box has 2.5 m to fall, about 0.7 s. After 25 steps, 0.5 s, it is still in the air and
    // its speed is pure free fall.
    w.Steps(25);
    EXPECT_NEAR(rb->velocity().y, -9.81f * 25 * kStep, 0.05f);
    w.Steps(60);
    // Resting on the ground's top at 0, the centre is half a box high. The single hit below means
    // it did not bounce clear and land again.
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
    EXPECT_EQ(groundLog->collisions.size(), 1u);

    rb->SetIsKinematic(true);
    box->transform().SetPosition({0, 4, 0});
    w.Steps(30);
    EXPECT_EQ(box->transform().position().y, 4.0f) << "kinematic again: gravity no longer applies";
}

struct ForceCase {
    const char* name;
    Engine::ForceMode mode;
    glm::vec3 force;
};

class ForceModeTest : public ::testing::TestWithParam<ForceCase> {};

// Each mode's vector is chosen to give a 2 kg body 1 m/s after one 0.02 s step.
TEST_P(ForceModeTest, GivesTheExpectedVelocityChange) {
    const ForceCase& fc = GetParam();
    World w;
    w.physics->SetGravity({0, 0, 0});
    auto* box = w.Box("box", {0, 0, 0}, {1, 1, 1}, Body::Dynamic);
    auto* rb = box->GetComponent<Engine::RigidBody>();
    // A mass other than 1 is needed to tell the modes apart: at 1 kg, Force would act just like
    // Acceleration and Impulse like VelocityChange.
    rb->SetMass(2.0f);
    w.Steps(1);
    rb->AddForce(fc.force, fc.mode);
    w.Steps(1);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f);
    w.Steps(1);
    EXPECT_NEAR(rb->velocity().x, 1.0f, 1e-4f) << "a force lasts one step";

    // Placed at y 3 so that it cannot touch the first box.
    auto* block = w.Box("block", {0, 3, 0}, {1, 1, 1}, Body::Kinematic);
    w.Steps(1);
    block->GetComponent<Engine::RigidBody>()->AddForce(fc.force, fc.mode);
    w.Steps(2);
    EXPECT_EQ(block->transform().position(), glm::vec3(0, 3, 0)) << "kinematic bodies ignore forces";
}

// Force: 100 * 0.02 / 2 = 1. Acceleration: 50 * 0.02 = 1, mass left out. Impulse: 2 / 2 = 1, time
// left out. VelocityChange is the 1 m/s itself.
INSTANTIATE_TEST_SUITE_P(Modes, ForceModeTest,
                         ::testing::Values(ForceCase{"Force", Engine::ForceMode::Force, {100, 0, 0}},
                                           ForceCase{"Acceleration", Engine::ForceMode::Acceleration, {50, 0, 0}},
                                           ForceCase{"Impulse", Engine::ForceMode::Impulse, {2, 0, 0}},
                                           ForceCase{"VelocityChange", Engine::ForceMode::VelocityChange, {1, 0, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RigidBodyTest, GravityFollowsTheWorldAndEachBodysSwitch) {
    World w;
    EXPECT_EQ(w.physics->gravity(), glm::vec3(0, -9.81f, 0));
    auto* falling = w.Box("falling", {0, 0, 0}, {1, 1, 1}, Body::Dynamic);
    auto* floating = w.Box("floating", {5, 0, 0}, {1, 1, 1}, Body::Dynamic);
    floating->GetComponent<Engine::RigidBody>()->SetUseGravity(false);
    // 50 steps make one second, so the speed reached has the same number as gravity.
    w.Steps(50);
    EXPECT_NEAR(falling->GetComponent<Engine::RigidBody>()->velocity().y, -9.81f, 1e-3f);
    EXPECT_EQ(floating->transform().position(), glm::vec3(5, 0, 0));

    w.physics->SetGravity({0, -20, 0});
    // Clearing the speed makes the next second measure the new gravity alone.
    falling->GetComponent<Engine::RigidBody>()->SetVelocity({0, 0, 0});
    w.Steps(50);
    EXPECT_NEAR(falling->GetComponent<Engine::RigidBody>()->velocity().y, -20.0f, 1e-3f);
    EXPECT_EQ(floating->transform().position(), glm::vec3(5, 0, 0));
}

TEST(RigidBodyTest, DragSlowsByTheUsualRule) {
    World w;
    w.physics->SetGravity({0, 0, 0});
    auto* box = w.Box("box", {0, 0, 0}, {1, 1, 1}, Body::Dynamic);
    auto* rb = box->GetComponent<Engine::RigidBody>();
    rb->SetDrag(1.0f);
    rb->SetVelocity({10, 0, 0});
    w.Steps(50);
    // Each step divides the speed by 1 + drag * step. 50 divisions by 1.02 leave about 3.715 of
    // 10. Exact exponential decay would give 3.679, which the tolerance tells apart, so this fixes
    // the rule and not just the rough amount.
    EXPECT_NEAR(rb->velocity().x, 10.0f * std::pow(1.0f / (1.0f + kStep), 50.0f), 1e-3f);
}

TEST(RigidBodyTest, SleepsAtRestAndWakesWhenAsked) {
    World w;
    w.Box("ground", {0, -0.5f, 0}, {10, 1, 10}, Body::None);
    auto* box = w.Box("box", {0, 0.5f, 0}, {1, 1, 1}, Body::Dynamic);
    auto* rb = box->GetComponent<Engine::RigidBody>();
    // A tenth of a second at rest is too short to fall asleep; the 150 steps after it are enough.
    w.Steps(5);
    EXPECT_FALSE(rb->IsSleeping());
    w.Steps(150);
    EXPECT_TRUE(rb->IsSleeping());
    // WakeUp, Sleep and AddForce change the sleeping state at once, so no step is run between
    // these checks.
    rb->WakeUp();
    EXPECT_FALSE(rb->IsSleeping());
    rb->Sleep();
    EXPECT_TRUE(rb->IsSleeping());
    // One step of 500 N gives nearly 10 m/s, lifting the box by almost 1 m in five steps.
    rb->AddForce({0, 500, 0});
    EXPECT_FALSE(rb->IsSleeping()) << "a force wakes it";
    w.Steps(5);
    EXPECT_GT(box->transform().position().y, 0.6f);
}

TEST(RigidBodyTest, BadValuesAreRefusedWithAWarning) {
    World w;
    auto* box = w.Box("box", {0, 0, 0}, {1, 1, 1}, Body::Dynamic);
    auto* rb = box->GetComponent<Engine::RigidBody>();
    Engine::LogCapture log;
    rb->SetMass(0.0f);
    rb->SetMass(-3.0f);
    rb->SetDrag(-1.0f);
    rb->SetVelocity({NAN, 0, 0});
    // A refused value leaves the earlier one in place, here the defaults of 1 and 0. The four bad
    // calls above give four warnings, so a repeat for mass is reported again.
    EXPECT_EQ(rb->mass(), 1.0f);
    EXPECT_EQ(rb->drag(), 0.0f);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 4);
    w.Steps(5);
    EXPECT_TRUE(std::isfinite(box->transform().position().y));
}

}  // namespace
