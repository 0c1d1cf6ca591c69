/*
 * Checks the engine's maths types: transforms in a hierarchy, keyframe curves and their JSON
 * reader, the seeded random source and axis-aligned bounds. The transform tests need a scene to
 * own the objects, while the others work on plain values. Expected numbers are small enough to
 * work out by hand, and the curve reader is judged by its exact error lines as well as by its
 * result.
 */
#include <gtest/gtest.h>

#include <glm/gtc/epsilon.hpp>

#include "engine/core/Bounds.h"
#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Curve.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "support/ContentChecks.h"

namespace {

bool Near(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    return glm::all(glm::epsilonEqual(a, b, eps));
}

TEST(TransformTest, HierarchyWorldAndLocal) {
    Engine::Scene scene;
    auto* parent = scene.CreateObject("p");
    auto* child = scene.CreateObject("c", &parent->transform());
    parent->transform().SetPosition({10, 0, 0});
    parent->transform().SetLocalEulerAngles({0, 90, 0});
    parent->transform().SetLocalScale({2, 2, 2});
    child->transform().SetLocalPosition({0, 0, 1});
    // +Z turned 90 degrees about Y points at +X; scaled by 2.
    EXPECT_TRUE(Near(child->transform().position(), {12, 0, 0}));
    child->transform().SetPosition({10, 5, 0});
    // The world offset from the parent is (0, 5, 0); a turn about Y leaves it alone and the scale
    // of 2 halves it to 2.5.
    EXPECT_TRUE(Near(child->transform().localPosition(), {0, 2.5f, 0}));
    // Reparenting keeps the world pose.
    child->transform().SetParent(nullptr);
    EXPECT_TRUE(Near(child->transform().position(), {10, 5, 0}));
    // The child had no scale of its own, so the parent's 2 must be folded into it when it is
    // detached.
    EXPECT_TRUE(Near(child->transform().lossyScale(), {2, 2, 2}));
}

TEST(TransformTest, EulerAnglesKeptAsSetAndRoundTrip) {
    Engine::Scene scene;
    auto& t = scene.CreateObject("t")->transform();
    t.SetLocalEulerAngles({0, 370, 0});
    // Compared exactly: 370 stays 370 and is not reduced to 10.
    EXPECT_EQ(t.localEulerAngles(), glm::vec3(0, 370, 0));
    // Angles come back in the 0 to 360 range, so 271 must not return as -89. The first angle stays
    // below 90, where the split into three angles is still unique.
    const glm::vec3 cases[] = {{10, 20, 30}, {0, 271, 0}, {45, 0, 300}, {80, 100, 5}};
    for (glm::vec3 e : cases) {
        glm::vec3 back = Engine::Transform::QuatToEuler(Engine::Transform::EulerToQuat(e));
        EXPECT_TRUE(Near(back, e, 1e-2f)) << e.x << " " << e.y << " " << e.z;
    }
    t.SetLocalRotation(Engine::Transform::EulerToQuat({0, 90, 0}));
    // A rotation set as a quaternion replaces the remembered 370 with angles derived from it.
    EXPECT_TRUE(Near(t.localEulerAngles(), {0, 90, 0}, 1e-3f));
}

TEST(TransformTest, NoCyclesAndVersionsChange) {
    Engine::Scene scene;
    auto* a = scene.CreateObject("a");
    auto* b = scene.CreateObject("b", &a->transform());
    // Parenting an object to its own child would close a loop, so the call is refused and a stays
    // a root.
    a->transform().SetParent(&b->transform());
    EXPECT_EQ(a->transform().parent(), nullptr);
    unsigned before = b->transform().hierarchyVersion();
    a->transform().SetLocalPosition({1, 0, 0});
    // Moving an ancestor changes the child's version too, so the version can tell that a world
    // pose is out of date.
    EXPECT_NE(b->transform().hierarchyVersion(), before);
}

TEST(CurveTest, HermiteAndWrapModes) {
    Engine::Curve linear = Engine::Curve::Linear(0, 0, 1, 10);
    EXPECT_FLOAT_EQ(linear.Evaluate(0.5f), 5.0f);
    EXPECT_FLOAT_EQ(linear.Evaluate(2.0f), 10.0f);  // clamped
    Engine::Curve ease = Engine::Curve::EaseInOut(0, 0, 1, 1);
    EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
    // With flat ends the cubic is 3t² - 2t³, which gives 0.028 at 0.1 and 0.5 at the middle.
    EXPECT_LT(ease.Evaluate(0.1f), 0.1f);  // slow start
    ease.postWrap = Engine::WrapMode::Loop;
    // Looping takes 1.25 back to 0.25, while ping-pong below runs backwards from the end and lands
    // on 0.75.
    EXPECT_NEAR(ease.Evaluate(1.25f), ease.Evaluate(0.25f), 1e-5f);
    ease.postWrap = Engine::WrapMode::PingPong;
    EXPECT_NEAR(ease.Evaluate(1.25f), ease.Evaluate(0.75f), 1e-5f);
    // An infinite tangent on the segment means no blending: the value 1 holds until the key at
    // time 1.
    Engine::Curve step({{0, 1, 0, INFINITY}, {1, 5, INFINITY, 0}});
    EXPECT_FLOAT_EQ(step.Evaluate(0.9f), 1.0f);
    EXPECT_FLOAT_EQ(Engine::Curve().Evaluate(3.0f), 0.0f);
}

TEST(CurveTest, ReadsBothKeyFormsAndSteps) {
    Engine::ContentErrors errors;
    // Array and object keys are mixed on purpose. The word "step" is in the incoming slot of the
    // last key, so it governs the stretch from 1 to 2.
    const nlohmann::json j = nlohmann::json::parse(
        R"({"keys": [[0, 0], {"time": 1, "value": 2, "in": 0}, [2, 5, "step"]], "postWrap": "loop"})");
    std::optional<Engine::Curve> c = Engine::Curve::Read(Engine::JsonReader(j, "c.json"), errors);
    ASSERT_TRUE(c) << errors.Text();
    EXPECT_FLOAT_EQ(c->Evaluate(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(c->Evaluate(1.5f), 2.0f);  // a step holds until the next key
    EXPECT_EQ(c->postWrap, Engine::WrapMode::Loop);
}

// Each mistake is one line naming the place; a tangent of the wrong type
// used to escape as a JSON library exception.
TEST(CurveTest, MistakesAreOneLineWithThePath) {
    struct Case {
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {R"({"keys": []})", "c.json: /keys: expected at least one key, found an empty list"},
        {R"({"keys": [[0]]})", "c.json: /keys/0: expected [time, value, inTangent?, outTangent?], found an array [0]"},
        {R"({"keys": [[0, 0, [1, 2]]]})",
         "c.json: /keys/0/2: expected a number, \"inf\" or \"step\", found an array [1, 2]"},
        {R"({"keys": [[0, "up"]]})", "c.json: /keys/0/1: expected a number, found the text \"up\""},
        {R"({"keys": [[0, 1]], "preWrap": "bounce"})",
         "c.json: /preWrap: expected one of clamp, once, loop, pingpong, found the text \"bounce\""},
        {R"({"keys": [[0, 1]], "postwrap": "loop"})",
         "c.json: /postwrap: expected a known field (did you mean \"postWrap\"?), found an unknown key"},
        {R"({"keys": [{"time": 0, "vale": 1}]})", "c.json: /keys/0/vale: expected one of the fields"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const nlohmann::json j = nlohmann::json::parse(c.text);
        Engine::ContentErrors errors;
        EXPECT_FALSE(Engine::Curve::Read(Engine::JsonReader(j, "c.json"), errors));
        EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {c.line}));
    }
}

TEST(RandomTest, SeedRepeatsAndRangesHold) {
    Engine::Random a(7), b(7);
    for (int i = 0; i < 1000; ++i) {
        int x = a.Range(5, 9);
        EXPECT_EQ(x, b.Range(5, 9));
        EXPECT_GE(x, 5);
        EXPECT_LT(x, 9);
        float f = a.Range(-1.0f, 1.0f);
        // Draws and drops the same float from b; without it the two sequences would drift apart
        // and the integer comparison would fail in the next round.
        b.Range(-1.0f, 1.0f);
        EXPECT_GE(f, -1.0f);
        EXPECT_LE(f, 1.0f);
    }
    // An empty integer range returns its lower end.
    EXPECT_EQ(a.Range(3, 3), 3);
}

TEST(BoundsTest, EncapsulateContainsIntersects) {
    // The second argument is the full size, so the box spans -1 to 1, and -1 to 3 along x after
    // the next line.
    Engine::Bounds b({0, 0, 0}, {2, 2, 2});
    b.Encapsulate(glm::vec3(3, 0, 0));
    EXPECT_TRUE(b.Contains({3, 0, 0}));
    EXPECT_FALSE(b.Contains({3.1f, 0, 0}));
    // This box spans 3 to 4 in x and shares only the face at 3, which counts as intersecting; the
    // next one begins at 4.5.
    EXPECT_TRUE(b.Intersects(Engine::Bounds({3.5f, 0, 0}, {1, 1, 1})));
    EXPECT_FALSE(b.Intersects(Engine::Bounds({5, 0, 0}, {1, 1, 1})));
}

}  // namespace
