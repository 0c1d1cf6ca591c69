/*
 * Steps particle systems and a trail by known amounts of time and checks how many particles or
 * points live, where they are and how they look. The fixture gives a scene a RenderSystem and one
 * particle system that emits nothing by itself; a test then adds the bursts, rate or direct Emit
 * it wants to measure. Calling Simulate by hand makes the elapsed time a plain sum of the steps,
 * while one test goes through scene frames because the choice of clock is made there. The density
 * test reaches the system through the scene's RenderSystem.
 */
#include <gtest/gtest.h>

#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/TrailRenderer.h"

namespace {

using namespace Engine;

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.AddSystem<RenderSystem>(scene);
        ps = scene.CreateObject("Burst")->AddComponent<ParticleSystem>();
        // With no steady rate, a count can come only from the bursts and Emit calls of the test
        // itself.
        ps->rateOverTime = 0;
        ps->startLifetime = 1.0f;
        ps->startSpeed = 0.0f;
    }
    Scene scene;
    ParticleSystem* ps = nullptr;
};

TEST_F(ParticleTest, ABurstEmitsItsCountOnceAndTheParticlesDieAtTheirLifetime) {
    ps->bursts.push_back({0.0f, 25});
    ps->duration = 2.0f;
    ps->Play();
    ps->Simulate(0.1f);
    EXPECT_EQ(ps->particleCount(), 25);
    ps->Simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), 25);  // no second burst within the cycle
    ps->Simulate(0.39f);
    EXPECT_EQ(ps->particleCount(), 25);  // aged 0.89 s
    // The clock goes from 0.99 s to 1.19 s here, so the 1 s lifetime ends between the two checks.
    ps->Simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());  // still within its 2 s duration
    // At 2.19 s the duration is over and no particle is left; IsAlive turns false with both gone.
    ps->Simulate(1.0f);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticleTest, BurstsAtLaterTimesAndRepeatsWithinOneCycle) {
    ps->duration = 1.0f;
    ps->startLifetime = 10.0f;
    ps->bursts = {{0.5f, 3}, {0.1f, 2, 3, 0.2f}};  // 2 at 0.1, 0.3, 0.5
    ps->Play();
    // The clock reads 0.2, 0.4 and 0.6 s at the three checks: 2, then 2 + 2 = 4, then 4 + 2 + 3 =
    // 9, as both entries fire at 0.5 s. The list is not in time order, and the 10 s lifetime keeps
    // deaths out of the count.
    ps->Simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 2);
    ps->Simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 4);
    ps->Simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 9);
    ps->Simulate(1.0f);
    EXPECT_EQ(ps->particleCount(), 9);  // not looping: nothing more
}

TEST_F(ParticleTest, LoopingFiresTheBurstEveryCycle) {
    ps->looping = true;
    ps->duration = 0.5f;
    ps->startLifetime = 10.0f;
    ps->bursts = {{0.0f, 4}};
    ps->Play();
    for (int i = 0; i < 10; ++i) ps->Simulate(0.1f);  // two cycles
    EXPECT_EQ(ps->particleCount(), 8);
    EXPECT_TRUE(ps->isPlaying());
    ps->Stop();
    // This step is longer than a cycle, so a system still looping would have added another burst.
    ps->Simulate(0.6f);
    EXPECT_EQ(ps->particleCount(), 8);  // stopping lets the living finish
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticleTest, RateOverTimeAndTheParticleCap) {
    ps->rateOverTime = 50;
    ps->duration = 1.0f;
    ps->startLifetime = 5.0f;
    ps->Play();
    // Each step owes 2.5 particles, so the fraction must carry over: dropping it would give 20 * 2
    // = 40, far outside the tolerance of 1.
    for (int i = 0; i < 20; ++i) ps->Simulate(0.05f);
    EXPECT_NEAR(ps->particleCount(), 50, 1);

    // Clearing the living first leaves the whole cap free, so exactly 10 of the 100 fit.
    ps->Stop(true);
    ps->maxParticles = 10;
    ps->Emit(100);
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(ParticleTest, ColourAndSizeOverLifetimeScaleTheStartValues) {
    ps->startColor = ColorRange(glm::vec4(1.0f, 0.5f, 0.5f, 1.0f));
    ps->startSize = 2.0f;
    ps->useColorOverLifetime = true;
    ps->colorOverLifetime = Gradient::Linear(glm::vec4(1.0f), glm::vec4(1.0f, 1.0f, 1.0f, 0.0f));
    ps->useSizeOverLifetime = true;
    ps->sizeOverLifetime = Curve::Linear(0, 1, 1, 0);
    ps->Emit(1);
    // A quarter of the 1 s lifetime has passed, so both ramps stand at 0.75: alpha is 1 * 0.75 and
    // size 2 * 0.75 = 1.5. Green keeps its start value of 0.5, as the gradient holds it at 1.
    ps->Simulate(0.25f);
    const auto& p = ps->particles()[0];
    EXPECT_NEAR(p.color.a, 0.75f, 1e-4f);
    EXPECT_NEAR(p.color.g, 0.5f, 1e-4f);
    EXPECT_NEAR(p.size, 1.5f, 1e-4f);
    // At 0.75 s the factor is 0.25, applied to the start colour; scaling the previous result
    // instead would give 0.75 * 0.25, about 0.19.
    ps->Simulate(0.5f);
    EXPECT_NEAR(ps->particles()[0].color.a, 0.25f, 1e-4f);
}

TEST_F(ParticleTest, GravityAndShapesPlaceAndMoveParticles) {
    ps->gravityModifier = 1.0f;
    ps->shape = ParticleSystem::Shape::Hemisphere;
    ps->radius = 2.0f;
    ps->startSpeed = 3.0f;
    ps->Emit(200);
    for (const auto& p : ps->particles()) {
        EXPECT_LE(glm::length(p.position), 2.0f + 1e-4f);
        EXPECT_GE(p.velocity.y, 0.0f);  // the upper half only
        EXPECT_NEAR(glm::length(p.velocity), 3.0f, 1e-4f);
    }
    float vy = ps->particles()[0].velocity.y;
    // Half a second is within the 1 s lifetime, so the first particle is still there to compare
    // with its earlier speed.
    ps->Simulate(0.5f);
    EXPECT_NEAR(ps->particles()[0].velocity.y, vy - 9.81f * 0.5f, 1e-3f);

    ps->Stop(true);
    ps->shape = ParticleSystem::Shape::Cone;
    ps->angle = 20.0f;
    ps->Emit(200);
    for (const auto& p : ps->particles()) {
        // The y of a unit vector is the cosine of its angle to straight up, so this is the tilt
        // from the cone's axis. It needs the non-zero start speed set above, as a zero velocity
        // has no direction.
        float tilt = glm::degrees(std::acos(glm::normalize(p.velocity).y));
        EXPECT_LE(tilt, 20.0f + 1e-3f);
    }
}

TEST_F(ParticleTest, LocalParticlesFollowTheEmitterWorldOnesStayBehind) {
    auto* world = ps->gameObject().AddComponent<ParticleSystem>();
    world->simulationSpace = ParticleSystem::Space::World;
    for (ParticleSystem* p : {ps, world}) {
        p->radius = 0;  // every particle starts at the emitter
        p->startSpeed = 0.0f;
        p->Emit(1);
    }
    // The emitter moves after the particles exist and no step follows, so the difference comes
    // from WorldPosition alone: one applies the emitter's present place, the other does not.
    ps->transform().SetPosition({10, 0, 0});
    EXPECT_EQ(ps->WorldPosition(ps->particles()[0]), glm::vec3(10, 0, 0));
    EXPECT_EQ(world->WorldPosition(world->particles()[0]), glm::vec3(0, 0, 0));
}

TEST_F(ParticleTest, SceneFramesSimulateInScaledOrUnscaledTime) {
    ps->startLifetime = 0.5f;
    ps->Emit(5);
    // Sixty frames make one real second, twice the lifetime, so the particles would be gone if the
    // pause did not hold them.
    scene.time().SetTimeScale(0.0f);
    for (int i = 0; i < 60; ++i) scene.Frame(1.0 / 60);
    EXPECT_EQ(ps->particleCount(), 5);  // paused game: scaled time stands still

    ps->useUnscaledTime = true;
    for (int i = 0; i < 60; ++i) scene.Frame(1.0 / 60);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_EQ(scene.GetSystem<RenderSystem>()->particleSystems().size(), 1u);
}

TEST(TrailTest, PointsAgeOutAndSpacingFollowsTheMinimumDistance) {
    Scene scene;
    auto* t = scene.CreateObject("Trail")->AddComponent<TrailRenderer>();
    t->time = 0.5f;
    t->minVertexDistance = 1.0f;
    t->Advance(0.1f);
    // Distance is measured from the last kept sample, not the last step: 0.4 and 0.8 are too near
    // 0, 1.2 is kept, and 1.6 is only 0.4 beyond that.
    for (int i = 1; i <= 4; ++i) {
        t->transform().SetPosition({0.4f * i, 0, 0});
        t->Advance(0.1f);
    }
    // Samples at x = 0 and 1.2: the steps in between were under a unit apart.
    ASSERT_EQ(t->points().size(), 2u);
    EXPECT_NEAR(t->points()[1].position.x, 1.2f, 1e-5f);
    t->emitting = false;
    t->Advance(0.3f);
    EXPECT_EQ(t->points().size(), 1u);  // the first sample is 0.7 s old
    // Points go on ageing with emission off: the one at 1.2 was 0.4 s old at the last check and is
    // now 0.7 s, past the 0.5 s limit.
    t->Advance(0.3f);
    EXPECT_TRUE(t->points().empty());
    EXPECT_NEAR(t->WidthAt(0.0f), t->widthMultiplier, 1e-6f);
    EXPECT_NEAR(t->WidthAt(1.0f), 0.0f, 1e-6f);
}

}  // namespace

namespace {

// A calmer scene thins what systems emit on their own; an explicit Emit stays exact.
TEST_F(ParticleTest, TheScenesDensityThinsBurstsAndRateButKeepsOneParticlePerBurst) {
    struct Case {
        float density;
        int burst;
        int expectedBurst;
        int expectedAfterRate;  // the burst plus one second at 40 a second
    };
    // At 0.35 the burst is 20 * 0.35 = 7 and the rate adds 40 * 0.35 = 14, making 21. A burst of 1
    // is kept whole, so 1 + 14 = 15. At the floor of 0.05 it is 1 + 2 = 3.
    const Case cases[] = {
        {1.0f, 20, 20, 60}, {0.35f, 20, 7, 21}, {0.35f, 1, 1, 15},  // a lone spark still marks its moment
        {0.0f, 20, 1, 3},                                           // clamped to 0.05
        {2.0f, 20, 20, 60},                                         // never more than authored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.density);
        RenderSystem::Of(scene)->SetParticleDensity(c.density);
        // The cases share one system, so the last one's particles must go and its play must end
        // before the burst at 0 s can count afresh.
        ps->Clear();
        ps->Stop();
        ps->startLifetime = 10.0f;
        ps->duration = 5.0f;
        ps->rateOverTime = 0;
        ps->bursts = {{0.0f, c.burst}};
        ps->Play();
        // The rate is still zero in this short step, which lets the burst be checked exactly
        // before the rate joins in.
        ps->Simulate(0.01f);
        EXPECT_EQ(ps->particleCount(), c.expectedBurst);
        ps->rateOverTime = 40;
        ps->Simulate(1.0f);
        EXPECT_NEAR(ps->particleCount(), c.expectedAfterRate, 1);
        // All 5 must arrive even at the lowest density, where thinning them would miss the
        // expected count by more than 1.
        ps->Emit(5);
        EXPECT_NEAR(ps->particleCount(), c.expectedAfterRate + 5, 1);
    }
}

}  // namespace
