/*
 * Runs authored tweens through a real scene: a JSON entry or an AuthoredTween becomes a
 * TweenAnimation component, which drives a tween in the TweenSystem that writes the target
 * property as frames pass. Most checks step 0.1 s frames and then read the property, so the
 * expected values follow from elapsed time over duration. Loading reports problems through a
 * ContentErrors and returns how many entries were accepted, so both are checked together. The
 * later tests cover lifetime: a tween must stop when its animation component, or the component its
 * accessor points into, is destroyed.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/tween/AuthoredTween.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/tween/TweenSystem.h"
#include "support/ContentChecks.h"

namespace {

using Engine::GameObject;
using Engine::TweenAnimation;
using nlohmann::json;

// Member order matters: tweens and camera are initialised from scene, so scene has to be declared
// first.
struct Fixture {
    Engine::Scene scene;
    Engine::TweenSystem& tweens = *scene.AddSystem<Engine::TweenSystem>();
    GameObject* camera = scene.CreateObject("Main Camera");

    // With the default step, a 0.5 s tween needs five frames and a 1.2 s tween twelve.
    void Frames(int n, double dt = 0.1) {
        for (int i = 0; i < n; ++i) scene.Frame(dt);
    }
    // This is the world position. The camera has no parent, so tests that tween localPosition can
    // read their result here too.
    glm::vec3 CameraAt() const { return camera->transform().position(); }
};

// Positions come out of interpolation over summed frame times, so they are compared with a small
// tolerance and not exactly.
void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST(TweenAnimationTest, AuthoredCameraMoveWaitsForItsIdThenPlaysFromWhereTheCameraIs) {
    Fixture f;
    const json authored = json::parse(R"({"tweens": [
        {"id": "toGameplay", "target": "Main Camera", "property": "position", "to": [0, 10, -20],
         "duration": 1.2, "ease": "InOutSine", "autoPlay": false, "autoKill": false},
        {"id": "toMainMenu", "target": "Main Camera", "property": "position", "to": [0, 4, -8],
         "duration": 0.5, "autoPlay": false}
    ]})");
    Engine::ContentErrors errors;
    // The result counts tweens and not targets: both entries land on the one camera.
    ASSERT_EQ(f.tweens.LoadAuthored(authored, f.scene, "tweens/camera.json", errors), 2);
    EXPECT_TRUE(errors.empty()) << errors.Text();
    ASSERT_EQ(TweenAnimation::On(*f.camera).size(), 2u);
    f.Frames(5);
    ExpectNear(f.CameraAt(), {0, 0, 0});  // not autoPlay: nothing moves until asked

    // The call by id goes through the system and returns how many tweens it reached.
    EXPECT_EQ(f.tweens.Restart("toGameplay"), 1);
    EXPECT_FLOAT_EQ(f.tweens.Duration("toGameplay"), 1.2f);
    f.Frames(6);
    EXPECT_NEAR(f.CameraAt().y, 5.0f, 1e-3f);  // InOutSine is halfway at half time
    f.Frames(6);
    ExpectNear(f.CameraAt(), {0, 10, -20});

    // The camera's own move: pause its tweens, restart the named one from the present pose.
    f.camera->transform().SetPosition({3, 30, -40});
    // toGameplay is kept after it ends (autoKill is false) and writes the same position, so
    // everything on the camera is paused before one move is started. Two running tweens would
    // overwrite each other.
    for (TweenAnimation* a : TweenAnimation::On(*f.camera)) a->Pause();
    // The start is read from the present pose. The move lasts 0.5 s, so the single frame below
    // shows it under way and the four after that finish it.
    for (TweenAnimation* a : TweenAnimation::On(*f.camera, "toMainMenu")) a->RestartFromCurrent();
    f.Frames(1);
    EXPECT_GT(f.CameraAt().y, 4.0f);  // leaving (3, 30, -40), not jumping from the origin
    EXPECT_LT(f.CameraAt().y, 30.0f);
    f.Frames(4);
    ExpectNear(f.CameraAt(), {0, 4, -8});
}

TEST(TweenAnimationTest, RelativeStartIsRecomputedAndTheEndCanBeChanged) {
    Fixture f;
    Engine::AuthoredTween def;
    def.id = "lift";
    def.property = "localPosition";
    def.to = glm::vec4(0, 5, 0, 0);
    def.relative = true;
    def.duration = 0.5f;
    def.autoPlay = false;
    auto* lift = f.camera->AddComponent<TweenAnimation>(def);

    // The first run records its start at y 0, so the relative end is 0 + 5.
    lift->Restart();
    f.Frames(5);
    ExpectNear(f.CameraAt(), {0, 5, 0});
    f.camera->transform().SetLocalPosition({0, 100, 0});
    lift->Restart();  // plain restart: back to the recorded start
    f.Frames(5);
    ExpectNear(f.CameraAt(), {0, 5, 0});
    f.camera->transform().SetLocalPosition({0, 100, 0});
    // This reads the start again, and the relative end moves with it: 100 + 5 = 105, where the
    // plain restart above went back to 5.
    lift->RestartFromCurrent();
    f.Frames(5);
    ExpectNear(f.CameraAt(), {0, 105, 0});

    // Changing the end depth of a move (absolute this time) while it is set up.
    def.id = "toGameplay";
    // The rest of def carries over, including autoPlay = false, so the new animation stays still
    // while its end is edited below.
    def.relative = false;
    def.to = glm::vec4(0, 10, -20, 0);
    auto* move = f.camera->AddComponent<TweenAnimation>(def);
    // Filtering by id leaves the lift animation on the same camera untouched.
    for (TweenAnimation* a : TweenAnimation::On(*f.camera, "toGameplay")) {
        // The whole end value is read, changed and written back so that x and y survive: (0, 10,
        // -20) becomes (0, 10, -33).
        glm::vec4 to = a->endValue();
        to.z = -33;
        a->SetEndValue(to);
    }
    move->RestartFromCurrent();
    f.Frames(5);
    ExpectNear(f.CameraAt(), {0, 10, -33});
}

TEST(TweenAnimationTest, MenuSlideInFromOffscreenPlaysAndReverses) {
    Fixture f;
    GameObject* menu = f.scene.CreateObject("Menu");
    GameObject* panel = f.scene.CreateObject("Panel", &menu->transform());
    GameObject* title = f.scene.CreateObject("Title", &panel->transform());
    // A component on the menu driving its grandchild by path; "from" only: it ends where the title is.
    const json j = json::parse(R"({"id": "OpenMenu", "target": "Panel/Title", "property": "localPosition",
                                   "from": [0, -500, 0], "duration": 0.4, "delay": 0.2, "ease": "OutCubic"})");
    Engine::ContentErrors errors;
    auto slide = Engine::AuthoredTween::FromJson(Engine::JsonReader(j, "menu.json"), errors);
    ASSERT_TRUE(slide) << errors.Text();
    auto* anim = menu->AddComponent<TweenAnimation>(*slide);
    // The path is followed from the object that holds the component, so the animation sits on the
    // menu but moves the title.
    EXPECT_EQ(anim->targetObject(), title);
    EXPECT_FLOAT_EQ(title->transform().localPosition().y, -500.0f);  // shown in its start state at once
    // Passing true adds the delay: 0.2 + 0.4 = 0.6 s, hence the six frames below.
    EXPECT_FLOAT_EQ(anim->Duration(true), 0.6f);
    EXPECT_EQ(TweenAnimation::On(*f.scene.Find("Menu"), "OpenMenu", true).size(), 1u);
    f.Frames(6);
    EXPECT_NEAR(title->transform().localPosition().y, 0.0f, 1e-3f);
    EXPECT_TRUE(anim->IsComplete());

    // Going back does not sit through the delay: 0.4 s of motion takes four frames. After two,
    // OutCubic is at 0.875, so y is about -500 * 0.125 = -62.5. The fifth frame checks that it
    // stays stopped at the start.
    anim->PlayBackwards();
    f.Frames(2);
    EXPECT_LT(title->transform().localPosition().y, -1.0f);
    f.Frames(3);
    EXPECT_NEAR(title->transform().localPosition().y, -500.0f, 1e-3f);
    EXPECT_FALSE(anim->IsPlaying());
    // Restart puts the start value back at once and runs the delay again, so the full six frames
    // are needed to arrive.
    anim->Restart();
    EXPECT_NEAR(title->transform().localPosition().y, -500.0f, 1e-3f);
    f.Frames(6);
    EXPECT_NEAR(title->transform().localPosition().y, 0.0f, 1e-3f);
}

TEST(TweenAnimationTest, TheTweenDiesWithItsComponent) {
    Fixture f;
    Engine::AuthoredTween def;
    def.property = "localScale";
    def.to = glm::vec4(2, 2, 2, 0);
    // An endless tween never finishes by itself, so the active count can only drop to 0 below
    // because its component went away.
    def.loops = -1;
    def.loopType = Engine::LoopType::Yoyo;
    auto* pulse = f.camera->AddComponent<TweenAnimation>(def);
    f.Frames(2);
    EXPECT_EQ(f.tweens.ActiveCount(), 1);
    f.scene.Destroy(pulse);
    // Destroy is deferred, so one frame passes before the scale is sampled. From then on it must
    // not change at all, which is why the later comparison is exact.
    f.Frames(1);
    const glm::vec3 held = f.camera->transform().localScale();
    f.Frames(2);
    EXPECT_EQ(f.tweens.ActiveCount(), 0);
    EXPECT_EQ(f.camera->transform().localScale(), held);
}

TEST(TweenAnimationTest, BadAuthoredTweensAreOneLineWithFileAndPathAndSkipped) {
    struct Case {
        const char* entry;
        const char* fragment;
    };
    // Each entry has a single fault, so one error line is expected. The misspelled durration sits
    // beside a valid duration, which makes the unknown key the fault and not a missing one.
    const Case cases[] = {
        {R"({"target": "Main Camera", "property": "position", "to": [1, 2, 3], "duration": 1, "ease": "Springy"})",
         "tweens/bad.json: /tweens/0/ease: expected one of Linear"},
        {R"({"target": "Main Camera", "property": "position", "to": [1, 2, 3]})", "/tweens/0/duration"},
        {R"({"target": "Main Camera", "property": "position", "to": [1, 2], "duration": 1})", "/tweens/0/to"},
        {R"({"target": "Main Camera", "property": "postion", "to": [1, 2, 3], "duration": 1})", "/tweens/0/property"},
        {R"({"target": "Main Camera", "property": "position", "to": [1, 2, 3], "durration": 1, "duration": 1})",
         "/tweens/0/durration"},
        {R"({"target": "Main Camera", "property": "position", "to": [1, 2, 3], "duration": 1, "loops": 0})",
         "/tweens/0/loops"},
        {R"({"target": "Main Camera", "property": "position", "duration": 1})", "/tweens/0/to"},
        {R"({"target": "Nobody", "property": "position", "to": [1, 2, 3], "duration": 1})",
         "/tweens/0/target: expected the name of a scene object, found no scene object \"Nobody\""},
        {R"({"target": "Main Camera", "property": "position", "to": [1, 2, 3], "duration": 1, "loopType": 2})",
         "/tweens/0/loopType: expected one of Restart, Yoyo, Incremental, found 2"},
        {R"({"target": "Main Camera", "property": "position", "to": [1, 2, 3], "duration": -1})",
         "/tweens/0/duration: expected a number of 0 or more, found -1"},
        {R"({"property": "position", "to": [1, 2, 3], "duration": 1})", "/tweens/0/target"},
        {R"({"target": "Main Camera", "property": "position", "to": "up", "duration": 1})", "/tweens/0/to"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        // A new scene and error list for each case keep a leftover from one entry from passing or
        // failing the next.
        Fixture f;
        Engine::ContentErrors errors;
        // json::array forces a one-element array around the entry, which puts it at index 0 and
        // gives the /tweens/0 prefix in the expected paths.
        const json j = {{"tweens", json::array({json::parse(c.entry)})}};
        EXPECT_EQ(f.tweens.LoadAuthored(j, f.scene, "tweens/bad.json", errors), 0);
        EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {"tweens/bad.json", c.fragment}));
        // A rejected entry must not leave a half-configured component behind on the target.
        EXPECT_TRUE(TweenAnimation::On(*f.camera).empty());
    }
    // A good entry next to a bad one still loads; a missing file is one error line.
    Fixture f;
    Engine::ContentErrors errors;
    // The list may also be the root of the file. Paths then lose the /tweens part, so the second
    // entry is reported as /1.
    const json mixed = json::parse(R"([{"target": "Main Camera", "property": "localScale", "to": 2, "duration": 1},
                                       {"target": "Main Camera", "property": "localScale", "duration": 1}])");
    EXPECT_EQ(f.tweens.LoadAuthored(mixed, f.scene, "mixed.json", errors), 1);
    EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {"mixed.json: /1/to"}));
    Engine::ContentErrors missing;
    EXPECT_EQ(f.tweens.LoadAuthoredFile("tweens/no-such-file.json", f.scene, missing), 0);
    EXPECT_TRUE(TorvellaTest::OneErrorLine(missing, {"content/tweens/no-such-file.json"}));
}

// What an interface group's alpha looks like to the tween layer.
class Fader : public Engine::Component {
public:
    float alpha = 1.0f;
};

TEST(TweenAnimationTest, RegisteredPropertiesReachValuesOutsideTheTransform) {
    // Registration is static and happens before this test has a scene. The 1 is the number of
    // components, which is why the two-number "to" below is refused at load.
    Engine::TweenSystem::RegisterProperty("testAlpha", 1, [](GameObject& go, Engine::TweenAccessor& a) {
        auto* fader = go.GetComponent<Fader>();
        // Returning false says that this object cannot carry the property. It surfaces as the
        // logged error checked below.
        if (!fader) return false;
        // Accessors pass a vec4 whatever the component count, so a single value travels in x and
        // the rest is padding.
        a.get = [fader] { return glm::vec4(fader->alpha, 0, 0, 0); };
        a.set = [fader](const glm::vec4& v) { fader->alpha = v.x; };
        // Both lambdas hold a raw pointer to the fader. The link ends the tween with that
        // component, so they are not called after it is freed.
        a.link = fader;
        return true;
    });
    Fixture f;
    auto* fader = f.camera->AddComponent<Fader>();
    GameObject* other = f.scene.CreateObject("Other");
    Engine::LogCapture log;
    const json j = json::parse(R"([
        {"id": "fade", "target": "Main Camera", "property": "testAlpha", "to": 0, "duration": 0.5, "ease": "Linear"},
        {"id": "fade", "target": "Other", "property": "testAlpha", "to": [0, 1], "duration": 0.5}])");
    Engine::ContentErrors errors;
    EXPECT_EQ(f.tweens.LoadAuthored(j, f.scene, "fade.json", errors), 1);
    EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {"fade.json: /1/to"}));  // one component, not two
    // 0.3 s of a 0.5 s linear fade from 1 to 0 leaves 1 - 0.6 = 0.4.
    f.Frames(3);
    EXPECT_FLOAT_EQ(fader->alpha, 0.4f);

    // An object without the component: one clear error, and the verbs do nothing.
    Engine::AuthoredTween def;
    def.property = "testAlpha";
    def.to = glm::vec4(0.0f);
    auto* orphan = other->AddComponent<TweenAnimation>(def);
    // Adding the component and restarting it twice must log one error in total, not one per
    // attempt.
    orphan->Restart();
    orphan->Restart();
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("\"testAlpha\" cannot be tweened on \"Other\""));
    EXPECT_FALSE(orphan->tween().IsActive());
    EXPECT_EQ(f.tweens.Count("fade"), 1);

    // The tween dies with the component its accessor reads.
    f.scene.Destroy(fader);
    // This frees the fader now, while the fade animation and the camera live on. The frames that
    // follow would write through a dangling pointer if the link had not ended the tween.
    f.scene.DestroyPending();
    f.Frames(2);
    EXPECT_EQ(f.tweens.ActiveCount(), 0);
}

}  // namespace
