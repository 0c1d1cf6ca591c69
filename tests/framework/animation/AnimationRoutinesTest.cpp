/*
 * Checks what the animation routines write to transforms, images, texts, materials and rigid
 * bodies, step by step and at the end of a play. Most tests fill an entry, add an animator for it,
 * start a play and then run frames of 0.02 s. Adding the animator already runs the set-up that
 * captures start and end values, so the entry must be complete before that. Starting a play
 * without delay runs its first step inside the call, which is why some values are checked before a
 * frame has run. The last tests drive a handler routine and the colour conversion directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/animation/AnimationTestSupport.h"
#include "framework/animation/HSBColor.h"

namespace {

using namespace Zentrova::Framework;
using AnimationTest::Entry;
using AnimationTest::World;

// True when no component is infinite or NaN; an equality check could not show this, since NaN
// compares unequal even to itself.
bool Finite(const glm::vec4& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}

TEST(AnimationRoutines, PositionStepsAlongTheCurveEndsOnItsEndAndFinishesOnce) {
    World world;
    auto* object = world.scene.CreateObject("Mover");
    auto w = Entry(object, AnimationType::Position, 0.1f);
    w->animationPositionType = AnimationPositionType::Point;
    w->position = {10, 0, 0};
    auto* animator = object->AddComponent<ZentrovaAnimator>(w);
    int finishes = 0;
    w->OnFinished.Add([&] { ++finishes; });

    animator->DoAnimateWithoutDelay();
    // One step of 0.02 s in a 0.1 s play is t 0.2, so x is 0.2 * 10 = 2.
    EXPECT_NEAR(object->transform().position().x, 2.0f, 1e-4f);  // the first step runs at once
    // Two more steps bring t to 0.6 and x to 6.
    world.Frames(2);
    EXPECT_NEAR(object->transform().position().x, 6.0f, 1e-4f);
    // Far more frames than the play needs: they would expose a second finish or a value that
    // drifts past the end.
    world.Frames(10);
    EXPECT_EQ(object->transform().position(), glm::vec3(10, 0, 0));
    EXPECT_EQ(finishes, 1);
    EXPECT_TRUE(w->isDone);

    // Backwards, from where the last play ended: the set-up starts from that play's start.
    animator->DoAnimateBackwardsWithoutDelay();
    // The first backwards step is again t 0.2, now counted from the far end: 10 - 2 = 8.
    EXPECT_NEAR(object->transform().position().x, 8.0f, 1e-4f);
    world.Frames(12);
    EXPECT_EQ(object->transform().position(), glm::vec3(0, 0, 0));
    EXPECT_EQ(finishes, 2);
}

// A play of no length shows its end value at once and ends on its next step, with
// nothing infinite or NaN anywhere.
TEST(AnimationRoutines, ZeroAndNegativeDurationsEndAtOnceOnTheirEndValue) {
    // One kind of animation: author fills the entry and adds the components it acts on, and
    // expectEnd checks the end state, which must hold both after the first step and after the
    // finish.
    struct Case {
        std::string name;
        std::function<void(Engine::GameObject&, ZentrovaAnimationWrapper&)> author;
        std::function<void(Engine::GameObject&)> expectEnd;
    };
    const std::vector<Case> cases = {
        {"point",
         [](Engine::GameObject&, ZentrovaAnimationWrapper& w) {
             w.animationType = AnimationType::Position;
             w.animationPositionType = AnimationPositionType::Point;
             w.position = {0, 5, 0};
         },
         [](Engine::GameObject& o) { EXPECT_EQ(o.transform().position(), glm::vec3(0, 5, 0)); }},
        {"rotation",
         [](Engine::GameObject&, ZentrovaAnimationWrapper& w) {
             w.animationType = AnimationType::Rotation;
             w.rotation = {0, 90, 0};
         },
         [](Engine::GameObject& o) { EXPECT_NEAR(o.transform().localEulerAngles().y, 90.0f, 1e-3f); }},
        {"scale",
         [](Engine::GameObject&, ZentrovaAnimationWrapper& w) {
             w.animationType = AnimationType::Scale;
             w.scale = {2, 2, 2};
         },
         [](Engine::GameObject& o) { EXPECT_EQ(o.transform().localScale(), glm::vec3(2)); }},
        {"fade",
         [](Engine::GameObject& o, ZentrovaAnimationWrapper& w) {
             o.AddComponent<Engine::Image>()->SetColor(glm::vec4(1, 0, 0, 1));
             w.animationType = AnimationType::Color;
             w.animationColorType = AnimationColorType::Fade;
             w.animationMaterialType = AnimationMaterialType::Image;
             w.alpha = 0.25f;
         },
         [](Engine::GameObject& o) { EXPECT_EQ(o.GetComponent<Engine::Image>()->color(), glm::vec4(1, 0, 0, 0.25f)); }},
        {"force",
         [](Engine::GameObject& o, ZentrovaAnimationWrapper& w) {
             o.AddComponent<Engine::RigidBody>();
             w.animationType = AnimationType::Position;
             w.animationPositionType = AnimationPositionType::Force;
             w.position = {4, 0, 0};
         },
         [](Engine::GameObject& o) {
             // A force play sets distance over duration as velocity, and with a duration of 0 that
             // division would be infinite. The body is expected to stay at rest instead.
             const glm::vec3 v = o.GetComponent<Engine::RigidBody>()->velocity();
             EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
             EXPECT_EQ(v, glm::vec3(0.0f));
         }},
    };
    // A negative duration has to behave just like zero.
    for (const float duration : {0.0f, -1.0f}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name + " duration " + std::to_string(duration));
            World world;
            auto* object = world.scene.CreateObject(c.name);
            auto w = Entry(object, AnimationType::Position, duration);
            // The author step replaces the type passed to Entry where needed, and it must run
            // before the animator is added, because the set-up reads these fields and looks for
            // the target components.
            c.author(*object, *w);
            auto* animator = object->AddComponent<ZentrovaAnimator>(w);
            int finishes = 0;
            w->OnFinished.Add([&] { ++finishes; });

            animator->DoAnimateWithoutDelay();
            c.expectEnd(*object);
            // The end value is already visible here, but the finish event waits for the next step,
            // one frame later.
            EXPECT_EQ(finishes, 0);
            world.Frames(1);
            EXPECT_EQ(finishes, 1);
            c.expectEnd(*object);
            // Extra frames show that the finish is not raised again.
            world.Frames(3);
            EXPECT_EQ(finishes, 1);
        }
    }
}

// An endless loop whose plays take no time could spin forever inside one frame. Each play
// therefore has to give up one step, which lets the frame end.
TEST(AnimationRoutines, AnEndlessLoopOfZeroLengthPlaysTakesOneStepPerPlay) {
    World world;
    auto* object = world.scene.CreateObject("Pulse");
    auto w = Entry(object, AnimationType::Scale, 0.0f);
    w->scale = {2, 2, 2};
    // A negative loop count means no limit.
    w->amountOfLoops = -1;
    auto* animator = object->AddComponent<ZentrovaAnimator>(w);
    int starts = 0;
    w->OnStarted.Add([&] { ++starts; });

    animator->DoAnimateWithoutDelay();
    world.Frames(10);
    // One start comes from the call itself and one from each of the ten frames: 1 + 10 = 11.
    EXPECT_EQ(starts, 11);
    EXPECT_EQ(object->transform().localScale(), glm::vec3(2));
}

TEST(AnimationRoutines, TimeScaleZeroHoldsARoutineUntilTimeRunsAgain) {
    World world;
    auto* object = world.scene.CreateObject("Mover");
    auto w = Entry(object, AnimationType::Position, 1.0f);
    w->animationPositionType = AnimationPositionType::Point;
    w->position = {10, 0, 0};
    auto* animator = object->AddComponent<ZentrovaAnimator>(w);
    animator->DoAnimateWithoutDelay();
    // With the step taken by the call this is 11 steps of 0.02 s, so x is near 2.2, well clear of
    // both ends.
    world.Frames(10);
    const float held = object->transform().position().x;
    EXPECT_GT(held, 1.0f);

    world.scene.time().SetTimeScale(0.0f);
    world.Frames(30);
    // The comparison is exact because a held routine must not move the object at all, not even by
    // a rounding error.
    EXPECT_EQ(object->transform().position().x, held);
    EXPECT_FALSE(w->isDone);

    world.scene.time().SetTimeScale(1.0f);
    // 60 frames add 1.2 s, more than the 0.78 s still left of the play, so it resumes from where
    // it was held and completes.
    world.Frames(60);
    EXPECT_EQ(object->transform().position().x, 10.0f);
    EXPECT_TRUE(w->isDone);
}

// The curve never reaches the ends (0.1 .. 0.9), so only the end step can land exactly.
TEST(AnimationRoutines, AFadeEndsExactlyOnTheAlphaOfItsDirection) {
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "backwards" : "forwards");
        World world;
        auto* object = world.scene.CreateObject("Panel");
        auto* image = object->AddComponent<Engine::Image>();
        image->SetColor(glm::vec4(0.3f, 0.6f, 0.9f, 1.0f));
        auto w = Entry(object, AnimationType::Color, 0.1f);
        w->animationColorType = AnimationColorType::Fade;
        w->animationMaterialType = AnimationMaterialType::Image;
        w->alpha = 0.2f;
        w->curve = Engine::Curve::Linear(0, 0.1f, 1, 0.9f);
        auto* animator = object->AddComponent<ZentrovaAnimator>(w);
        // These are set as soon as the animator is added: the start is the image's own alpha and
        // the end is the authored one.
        ASSERT_FLOAT_EQ(w->startAlpha, 1.0f);
        ASSERT_FLOAT_EQ(w->endAlpha, 0.2f);

        backwards ? animator->DoAnimateBackwardsWithoutDelay() : animator->DoAnimateWithoutDelay();
        world.Frames(12);
        ASSERT_TRUE(w->isDone);
        // Forwards, a blend at the curve's last value 0.9 would leave alpha at 1 - 0.8 * 0.9 =
        // 0.28 instead of 0.2. The red, green and blue parts must come through unchanged.
        EXPECT_EQ(image->color(), glm::vec4(0.3f, 0.6f, 0.9f, backwards ? 1.0f : 0.2f));
    }
}

// The set-up puts a hue shift at the start of the circle (full red for a linear curve,
// the element's own alpha); the routine captures that and lands back on it.
TEST(AnimationRoutines, HueShiftsEndOnTheColourTheyStartedFrom) {
    World world;
    const glm::vec4 original(0.2f, 0.4f, 0.6f, 0.8f);
    // Hue 0 at full saturation and brightness is pure red; only the alpha of 0.8 is kept from the
    // original colour.
    const glm::vec4 startOfCircle(1.0f, 0.0f, 0.0f, 0.8f);

    auto* panel = world.scene.CreateObject("Panel");
    auto* image = panel->AddComponent<Engine::Image>();
    image->SetColor(original);
    auto w = Entry(panel, AnimationType::Color, 0.2f);
    w->animationColorType = AnimationColorType::HueShift;
    w->animationColorShiftType = AnimationColorShiftType::Image;
    auto* animator = panel->AddComponent<ZentrovaAnimator>(w);
    animator->DoAnimateWithoutDelay();
    // Five steps, counting the one in the call, are 0.1 s of 0.2 s, about half way round the
    // circle. Only the hue may have moved, so saturation and brightness still read 1.
    world.Frames(4);
    const glm::vec4 during = image->color();
    const auto hsb = Utility::HSBColor::FromColor(during);
    EXPECT_NEAR(hsb.s, 1.0f, 1e-4f);
    EXPECT_NEAR(hsb.b, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(during.a, original.a);
    world.Frames(20);
    ASSERT_TRUE(w->isDone);
    EXPECT_EQ(image->color(), startOfCircle);

    // A material's hue shift returns to the colour the set-up found (startHueColor).
    auto* block = world.scene.CreateObject("Block");
    auto* mesh = block->AddComponent<Engine::MeshRenderer>();
    auto material = Engine::Material::Create(Engine::ShaderKind::Lit);
    material->SetColor("_Color", glm::vec4(0.9f, 0.5f, 0.1f, 1.0f));
    auto m = Entry(block, AnimationType::Color, 0.2f);
    m->animationColorType = AnimationColorType::HueShift;
    m->animationColorShiftType = AnimationColorShiftType::Material;
    m->animationMaterialType = AnimationMaterialType::Mesh;
    m->normalMaterial = material;
    auto* blockAnimator = block->AddComponent<ZentrovaAnimator>(m);
    // Unlike the image above, the material keeps its own colour as the start of the shift, and the
    // set-up has stored it before any play.
    EXPECT_EQ(m->startHueColor, glm::vec4(0.9f, 0.5f, 0.1f, 1.0f));
    blockAnimator->DoAnimateWithoutDelay();
    // The play must still be under way here, since the colour equals startHueColor again once it
    // ends. Four steps are 0.08 s of 0.2 s.
    world.Frames(3);
    ASSERT_NE(mesh->sharedMaterial(), material);  // a copy is shown, the source stays as it was
    EXPECT_NE(mesh->sharedMaterial()->GetColor("_Color"), m->startHueColor);
    world.Frames(20);
    ASSERT_TRUE(m->isDone);
    EXPECT_EQ(mesh->sharedMaterial()->GetColor("_Color"), m->startHueColor);
    // Materials can be shared between objects, so the shift may only change the copy shown on this
    // one.
    EXPECT_EQ(material->GetColor("_Color"), glm::vec4(0.9f, 0.5f, 0.1f, 1.0f));
}

// The first routine of each non-empty target list is a main one and calls the finish
// step when it ends.
TEST(AnimationRoutines, AFadeFinishesOncePerNonEmptyTargetList) {
    struct Case {
        int images;
        int texts;
        int finishes;
    };
    // The finish count follows the lists and not the targets: two images and one text fill two
    // lists and give 2, while two texts alone fill one list and give 1.
    for (const Case c : {Case{2, 1, 2}, Case{1, 0, 1}, Case{0, 2, 1}}) {
        SCOPED_TRACE(std::to_string(c.images) + " images, " + std::to_string(c.texts) + " texts");
        World world;
        auto* root = world.scene.CreateObject("Card");
        for (int i = 0; i < c.images; ++i)
            world.scene.CreateObject("Image", &root->transform())->AddComponent<Engine::Image>();
        for (int i = 0; i < c.texts; ++i)
            world.scene.CreateObject("Text", &root->transform())->AddComponent<Engine::Text>("x");
        auto w = Entry(root, AnimationType::Color, 0.1f);
        w->animationColorType = AnimationColorType::Fade;
        // The type says Image, yet the texts below the root are faded as well.
        w->animationMaterialType = AnimationMaterialType::Image;
        // The root has no image or text of its own, so the targets come from its children.
        w->applyToChildren = true;
        w->alpha = 0.0f;
        auto* animator = root->AddComponent<ZentrovaAnimator>(w);
        int finishes = 0;
        w->OnFinished.Add([&] { ++finishes; });
        animator->DoAnimateWithoutDelay();
        world.Frames(12);
        EXPECT_EQ(finishes, c.finishes);
        // These lists hold the targets the entry collected, and each of them must have reached the
        // end alpha, not just the main one of its list.
        for (const auto& text : w->lerpChildTexts) EXPECT_EQ(text->color().a, 0.0f);
        for (const auto& image : w->lerpChildImages) EXPECT_EQ(image->color().a, 0.0f);
    }
}

// A property that reads (0, 0, 0, 0) is how a missing one reads: it is never written.
TEST(AnimationRoutines, AColourShiftNeverWritesAPropertyThatReadsTransparentBlack) {
    struct Case {
        MaterialColorName property;
        bool written;
    };
    // On this fresh Lit material the emission colour reads all zeros and is skipped, while _Color
    // holds a real value and is shifted.
    for (const Case c : {Case{MaterialColorName::_EmissionColor, false}, Case{MaterialColorName::_Color, true}}) {
        const std::string name(MaterialColorNameText(c.property));
        SCOPED_TRACE(name);
        World world;
        auto* block = world.scene.CreateObject("Block");
        auto* mesh = block->AddComponent<Engine::MeshRenderer>();
        auto material = Engine::Material::Create(Engine::ShaderKind::Lit);
        auto w = Entry(block, AnimationType::Color, 0.1f);
        w->animationColorType = AnimationColorType::ColorShift;
        w->animationColorShiftType = AnimationColorShiftType::Material;
        w->animationMaterialType = AnimationMaterialType::Mesh;
        w->materialPropertyName = c.property;
        w->normalMaterial = material;
        // The same target colour is used for both cases, so the different outcome comes from the
        // property alone.
        w->color = {0.1f, 0.8f, 0.3f, 1.0f};
        auto* animator = block->AddComponent<ZentrovaAnimator>(w);
        animator->DoAnimateWithoutDelay();
        world.Frames(12);
        ASSERT_TRUE(w->isDone);
        // The shown material is read here, not the source, because the shift writes to what the
        // renderer displays.
        const glm::vec4 shown = mesh->sharedMaterial()->GetColor(name);
        if (c.written)
            EXPECT_EQ(shown, glm::vec4(0.1f, 0.8f, 0.3f, 1.0f));
        else
            EXPECT_EQ(shown, glm::vec4(0.0f));
    }
}

TEST(AnimationRoutines, ScaleReadsTheCurveFromItsOffsetOnwards) {
    World world;
    auto* object = world.scene.CreateObject("Pop");
    auto w = Entry(object, AnimationType::Scale, 0.1f);
    w->scale = {3, 3, 3};
    // This curve returns its own time from 0 to 2, so a scale shows directly where it was read:
    // scale = 1 + 2 * time.
    w->curve = Engine::Curve::Linear(0, 0, 2, 2);
    w->curveOffset = 0.5f;
    auto* animator = object->AddComponent<ZentrovaAnimator>(w);
    animator->DoAnimateWithoutDelay();
    // That gives 1 + 0.7 * 2 = 2.4.
    EXPECT_NEAR(object->transform().localScale().x, 2.4f, 1e-5f);  // t 0.2 reads the curve at 0.7
    world.Frames(12);
    ASSERT_TRUE(w->isDone);
    // The last step reads the curve at 1.5 or just past it: scale 1 + 1.5 * 2 or more.
    EXPECT_GE(object->transform().localScale().x, 4.0f - 1e-4f);
    // The exact end depends on how far the last step passes t 1; 4.5 allows a reading of the curve
    // up to 1.75.
    EXPECT_LE(object->transform().localScale().x, 4.5f);
    // A play starts at the curve's value at the offset: half way from 1 to 3.
    world.handler->SetupLerp(*w, false);
    // The set-up goes back to the first play's start of 1. Taken from the ended scale of about 4
    // it would give roughly 3.5.
    EXPECT_NEAR(object->transform().localScale().x, 2.0f, 1e-5f);
}

TEST(AnimationRoutines, AForceSetsEndPosOverDurationAsVelocityNegatedBackwards) {
    for (const bool backwards : {false, true}) {
        World world;
        auto* object = world.scene.CreateObject("Body");
        auto* body = object->AddComponent<Engine::RigidBody>();
        auto w = Entry(object, AnimationType::Position, 2.0f);
        w->animationPositionType = AnimationPositionType::Force;
        w->position = {4, 0, 0};
        auto* animator = object->AddComponent<ZentrovaAnimator>(w);
        // For a force, the authored position is used as it stands as the distance to cover.
        ASSERT_EQ(w->endPos, glm::vec3(4, 0, 0));
        backwards ? animator->DoAnimateBackwardsWithoutDelay() : animator->DoAnimateWithoutDelay();
        // Only a few of the 2 s have passed, so the force is still acting: 4 / 2 = 2 along x, or
        // -2 backwards.
        world.Frames(3);
        EXPECT_EQ(body->velocity(), glm::vec3(backwards ? -2.0f : 2.0f, 0, 0));
        animator->StopAnimation();
        // Stopping has to clear the velocity, or the body would drift on without a routine.
        EXPECT_EQ(body->velocity(), glm::vec3(0.0f));
    }
}

TEST(AnimationRoutines, FillCircleShowsThePercentageOfItsTarget) {
    World world;
    auto* ring = world.scene.CreateObject("Ring");
    auto* image = ring->AddComponent<Engine::Image>();
    // The routine below is started straight on the handler, with no entry or animator, so its
    // arguments alone decide what it does.
    image->SetFillMethod(Engine::FillMethod::Radial360);
    auto* label = world.scene.CreateObject("Label", &ring->transform())->AddComponent<Engine::Text>("");
    (void)world.handler->StartRoutine(
        world.handler->FillCircle(*world.handler, 0.75f, Engine::Curve::Linear(0, 0, 1, 1), 0.1f, image, label));
    world.Frames(12);
    // The linear curve ends on 1, so the fill ends on the full 0.75, and the label shows the same
    // share as a whole percentage.
    EXPECT_FLOAT_EQ(image->fillAmount(), 0.75f);
    EXPECT_EQ(label->text(), "75%");
}

TEST(AnimationRoutines, HsbConversionsRoundTripAndWrapTheHue) {
    using Utility::HSBColor;
    struct Case {
        glm::vec4 rgb;
        HSBColor hsb;
    };
    // Hue is a fraction of the circle: red 0, green 1/3, blue 2/3, magenta 5/6. Grey and black
    // have no hue of their own and are expected to read 0 for both hue and saturation.
    const std::vector<Case> cases = {
        {{1, 0, 0, 1}, {0, 1, 1, 1}},
        {{0, 1, 0, 0.5f}, {1.0f / 3.0f, 1, 1, 0.5f}},
        {{0, 0, 1, 1}, {2.0f / 3.0f, 1, 1, 1}},
        {{1, 0, 1, 1}, {5.0f / 6.0f, 1, 1, 1}},
        {{0.5f, 0.5f, 0.5f, 1}, {0, 0, 0.5f, 1}},
        {{0, 0, 0, 0.3f}, {0, 0, 0, 0.3f}},
    };
    for (const Case& c : cases) {
        const HSBColor got = HSBColor::FromColor(c.rgb);
        EXPECT_NEAR(got.h, c.hsb.h, 1e-5f);
        EXPECT_NEAR(got.s, c.hsb.s, 1e-5f);
        EXPECT_NEAR(got.b, c.hsb.b, 1e-5f);
        EXPECT_EQ(got.a, c.hsb.a);
        // The way back starts from the expected values and not from the result above, so that two
        // errors cannot cancel each other out.
        const glm::vec4 back = HSBColor::ToColor(c.hsb);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(back[i], c.rgb[i], 1e-5f);
    }
    // A curve past 1 keeps going round the circle instead of going black.
    const glm::vec4 wrapped = HSBColor::ToColor(HSBColor(1.25f, 1, 1, 1));
    // A hue of 1.25 is one full turn plus 0.25, so both must give the same colour.
    const glm::vec4 quarter = HSBColor::ToColor(HSBColor(0.25f, 1, 1, 1));
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(wrapped[i], quarter[i], 1e-5f);
    // NaN fails every ordered comparison, so it can slip past range checks on the hue; the colour
    // must still come out finite.
    EXPECT_TRUE(Finite(HSBColor::ToColor(HSBColor(NAN, 1, 1, 1))));
}

}  // namespace
