/*
 * Runs an Animator on a small figure of nested objects and checks the poses, state names and
 * normalized times it yields. The clips come from the JSON in kFigure, which the fixture parses
 * into a controller before a test adds the component. Time moves only when a test steps the scene,
 * so an expected value follows from the frame lengths added up and the keys on either side of that
 * moment. The last test turns to reading controllers, where a fault must be reported as one line
 * naming its place.
 */
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "support/ContentChecks.h"

namespace {

using Engine::Animator;
using Engine::AnimatorController;
using Engine::GameObject;
using nlohmann::json;

// Tangents of 100 make the eye and the wave tracks straight lines, so mid values are exact.
const char* kFigure = R"({
  "states": {
    "Idle": {"loop": true, "length": 1.0, "tracks": [
      {"path": "Body", "channel": "localScale.y", "keys": [[0, 1], [0.5, 1.5], [1, 1]]}]},
    "Jump": {"length": 0.4, "next": "Idle", "tracks": [
      {"path": "Body", "channel": "localPosition.y", "keys": [[0, 0], [0.2, 1], [0.4, 0]]},
      {"path": "Body/EyeL", "channel": "localEulerAngles.z", "keys": [[0, 0, 100, 100], [0.4, 40, 100, 100]]}]},
    "Celebration": {"length": 0.5, "tracks": [
      {"path": "", "channel": "localEulerAngles.y", "keys": [[0, 0, 360, 360], [0.5, 180, 360, 360]]},
      {"path": "Body/Hat", "channel": "localPosition.x", "keys": [[0, 0], [0.5, 1]]}]}
  },
  "default": "Idle"
})";

// The scene is declared first because the initialisers below it create their objects in it, each
// child needing its parent's transform. There is no "Hat" under Body, so the Celebration track for
// "Body/Hat" has no target until a test creates one.
struct Fixture {
    Engine::Scene scene;
    GameObject* figure = scene.CreateObject("Figure");
    GameObject* body = scene.CreateObject("Body", &figure->transform());
    GameObject* eye = scene.CreateObject("EyeL", &body->transform());
    std::shared_ptr<const AnimatorController> controller = Read(kFigure);

    // A faulty clip text fails the test with the collected errors, but the check does not abort:
    // an empty controller stands in, so the fixture still gets built.
    static std::shared_ptr<const AnimatorController> Read(const char* text) {
        const json j = json::parse(text);
        Engine::ContentErrors errors;
        auto c = AnimatorController::FromJson(Engine::JsonReader(j, "figure.json"), errors);
        EXPECT_TRUE(errors.empty()) << errors.Text();
        return std::make_shared<const AnimatorController>(c.value_or(AnimatorController()));
    }

    // Equal steps add up: Frames(2, 0.25) moves the scene on by half a second.
    void Frames(int n, double dt) {
        for (int i = 0; i < n; ++i) scene.Frame(dt);
    }
    float BodyY() const { return body->transform().localPosition().y; }
    float BodyScaleY() const { return body->transform().localScale().y; }
};

TEST(AnimatorTest, PlaysTheDefaultStateOnEnableAndLoopsIt) {
    Fixture f;
    auto* animator = f.figure->AddComponent<Animator>(f.controller);
    EXPECT_EQ(animator->currentState(), "Idle");
    // Half a second into the 1 s Idle clip is exactly its middle key, a scale of 1.5.
    f.Frames(2, 0.25);
    EXPECT_NEAR(f.BodyScaleY(), 1.5f, 1e-5f);
    EXPECT_NEAR(animator->normalizedTime(), 0.5f, 1e-5f);
    // 1.25 s in all: one full loop and a quarter of the next.
    f.Frames(3, 0.25);
    EXPECT_EQ(animator->loopCount(), 1);
    EXPECT_NEAR(animator->normalizedTime(), 0.25f, 1e-5f);
    EXPECT_TRUE(animator->IsPlaying());

    // Disabled and enabled again: back to the default state from its start.
    animator->Play("Jump");
    // Jump is the current state when the animator goes off, so finding Idle afterwards shows that
    // enabling starts over and does not resume.
    animator->SetEnabled(false);
    animator->SetEnabled(true);
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 0.0f);
}

TEST(AnimatorTest, AClipOnChildrenGoesToItsNextStateCarryingTheTimeLeft) {
    Fixture f;
    auto* animator = f.figure->AddComponent<Animator>(f.controller);
    f.Frames(1, 0.25);
    animator->Play("Jump");
    EXPECT_FLOAT_EQ(f.BodyY(), 0.0f);  // applied at once, from the start
    // 0.2 s is the top key of the body track and half of the eye's turn from 0 to 40 degrees.
    f.Frames(2, 0.1);
    EXPECT_NEAR(f.BodyY(), 1.0f, 1e-5f);
    EXPECT_NEAR(f.eye->transform().localEulerAngles().z, 20.0f, 1e-4f);
    EXPECT_EQ(animator->currentState(), "Jump");
    f.Frames(1, 0.25);  // 0.45 s: past the end by 0.05
    EXPECT_EQ(animator->currentState(), "Idle");
    // Idle lasts 1 s, so the 0.05 s carried over reads as the same number in normalized time.
    EXPECT_NEAR(animator->normalizedTime(), 0.05f, 1e-5f);
    // The Jump's end pose is where the channels Idle leaves alone rest.
    EXPECT_NEAR(f.BodyY(), 0.0f, 1e-5f);
    EXPECT_NEAR(f.eye->transform().localEulerAngles().z, 40.0f, 1e-4f);
}

TEST(AnimatorTest, SpeedAndStartingPointScaleTheClip) {
    Fixture f;
    auto* animator = f.figure->AddComponent<Animator>(f.controller);
    animator->SetSpeed(2.0f);
    animator->Play("Jump");
    f.Frames(1, 0.1);
    EXPECT_NEAR(f.BodyY(), 1.0f, 1e-5f);  // 0.1 s at double speed is the top of the jump
    animator->SetSpeed(0.5f);
    // The starting point is a fraction of the clip: 0.25 of 0.4 s is 0.1 s, where the eye stands
    // at 10 degrees before a frame has run.
    animator->Play("Jump", 0.25f);
    EXPECT_NEAR(f.eye->transform().localEulerAngles().z, 10.0f, 1e-4f);
    // Two frames of 0.1 s at half speed add 0.1 s of clip time, from 0.1 to 0.2 s.
    f.Frames(2, 0.1);
    EXPECT_NEAR(f.eye->transform().localEulerAngles().z, 20.0f, 1e-4f);

    // Scaled time by default; the unscaled option runs while the game is paused.
    f.scene.time().SetTimeScale(0.0f);
    f.Frames(1, 0.1);
    EXPECT_NEAR(f.eye->transform().localEulerAngles().z, 20.0f, 1e-4f);
    animator->SetUnscaledTime(true);
    // The real 0.1 s counts again, still at half speed: 0.05 s more of the clip, so 5 degrees
    // more.
    f.Frames(1, 0.1);
    EXPECT_NEAR(f.eye->transform().localEulerAngles().z, 25.0f, 1e-4f);
}

TEST(AnimatorTest, APlayedOnceClipHoldsItsLastPoseAndMissingPartsAreSkipped) {
    Fixture f;
    Engine::LogCapture log;
    auto* animator = f.figure->AddComponent<Animator>(f.controller);
    animator->Play("Celebration");
    f.Frames(1, 0.25);
    // Playing the current state again restarts it. The yaw of 90 degrees below belongs to 0.25 s;
    // without the restart it would be 180. The missing part must not be warned about a second
    // time.
    animator->Play("Celebration");
    f.Frames(1, 0.25);
    // "Body/Hat" is not on this figure: one warning, and the other track still plays.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("Body/Hat"));
    EXPECT_NEAR(f.figure->transform().localEulerAngles().y, 90.0f, 1e-3f);
    // A part added later (a template builds children after components) is picked up.
    GameObject* hat = f.scene.CreateObject("Hat", &f.body->transform());
    f.Frames(1, 0.25);
    EXPECT_GT(hat->transform().localPosition().x, 0.0f);
    // Celebration has neither a loop nor a next state, so time beyond its 0.5 s changes nothing.
    f.Frames(2, 0.25);
    EXPECT_EQ(animator->currentState(), "Celebration");
    EXPECT_FALSE(animator->IsPlaying());
    EXPECT_FLOAT_EQ(animator->normalizedTime(), 1.0f);
    EXPECT_NEAR(f.figure->transform().localEulerAngles().y, 180.0f, 1e-3f);
    EXPECT_NEAR(hat->transform().localPosition().x, 1.0f, 1e-5f);

    // An unknown name is logged and leaves the current state in place.
    animator->Play("Dance");
    EXPECT_TRUE(log.Contains("no state \"Dance\""));
    EXPECT_EQ(animator->currentState(), "Celebration");
}

TEST(AnimatorTest, AnAnimatedChildDestroyedMidClipIsLeftAlone) {
    Fixture f;
    auto* animator = f.figure->AddComponent<Animator>(f.controller);
    animator->Play("Jump");
    f.Frames(1, 0.1);
    f.scene.Destroy(f.eye);
    // The eye has to be gone before the next frame, while Jump still has a track for it.
    f.scene.DestroyPending();
    // 0.1 s and these 0.3 s reach the end of Jump, so Idle has only just begun and the body's
    // scale is still close to 1.
    f.Frames(3, 0.1);  // ASan reports a write through the freed eye
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_NEAR(f.BodyScaleY(), 1.0f, 0.05f);
}

TEST(AnimatorTest, BadControllersNameTheFileAndPath) {
    struct Case {
        const char* text;
        const char* fragment;
    };
    // Each text must give a single error line, so a new case should hold one fault only. The
    // fragment is the JSON path of that fault, or the start of it.
    const Case cases[] = {
        {R"({"states": {"Idle": {"tracks": [{"path": "Body", "channel": "localScale.w", "keys": [[0, 1]]}]}}})",
         "figure.json: /states/Idle/tracks/0/channel: expected one of localPosition"},
        {R"({"states": {"Jump": {"length": 1, "next": "Fall", "tracks": []}}})", "/states/Jump/next"},
        {R"({"states": {"Idle": {"length": 1, "tracks": []}}, "default": "Sleep"})", "/default"},
        {R"({"states": {"Idle": {"tracks": []}}})", "/states/Idle/length"},
        {R"({"states": {"Idle": {"length": 1, "tracks": [{"path": "Body", "channel": "localScale.y"}]}}})",
         "/states/Idle/tracks/0/keys"},
        {R"({"states": {"Idle": {"length": 1, "tracks": [{"channel": "localScale.y", "keys": [[0]]}]}}})",
         "/states/Idle/tracks/0"},
        {R"({"default": "Idle"})", "/states"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const json j = json::parse(c.text);
        Engine::ContentErrors errors;
        EXPECT_FALSE(AnimatorController::FromJson(Engine::JsonReader(j, "figure.json"), errors));
        EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {c.fragment}));
    }
    // Loading a missing file gives an animator that does nothing, and says why.
    Engine::ContentErrors errors;
    auto empty = AnimatorController::Load("anim/no-such-figure.json", errors);
    EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {"content/anim/no-such-figure.json"}));
    Fixture f;
    auto* animator = f.figure->AddComponent<Animator>(empty);
    f.Frames(2, 0.1);
    EXPECT_TRUE(animator->currentState().empty());
}

}  // namespace
