/*
 * Checks how an animator starts, loops, delays, chains, resets and stops its entry, and how a
 * multi-animator copies a template entry for other objects. Most tests build animators with Mover,
 * count starts and finishes through the entry's events, and read progress back as an x position.
 * Time only advances through World's frames, so whatever is checked before the next frame happened
 * inside the call itself. One test covers the computed length of whole chains without playing
 * them.
 */
#include "framework/animation/ZentrovaAnimator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "framework/animation/AnimationTestSupport.h"
#include "framework/animation/ZentrovaMultiAnimator.h"
#include "framework/utility/ExtensionMethods.h"

namespace {

using namespace Zentrova::Framework;
using AnimationTest::Entry;
using AnimationTest::World;

// A move along x from where the object stands to `to`, over `duration`.
ZentrovaAnimator* Mover(World& world, const std::string& name, float to, float duration) {
    auto* object = world.scene.CreateObject(name);
    auto w = Entry(object, AnimationType::Position, duration);
    w->animationPositionType = AnimationPositionType::Point;
    w->position = {to, 0, 0};
    return object->AddComponent<ZentrovaAnimator>(w, name);
}

// Reads world position, which is what Mover's entry animates; the objects made by Mover have no
// parent.
float X(const ZentrovaAnimator* a) {
    return a->gameObject().transform().position().x;
}

// A loop starts from where the last play ended (no set-up), so where each play starts
// tells its direction: a restart jumps back to the curve's start, a yoyo runs back.
TEST(ZentrovaAnimator, LoopsCountPlaysAndRunTheFinishChainAfterEachOne) {
    // startsAt holds the x at which each play is expected to begin, so its length is also the
    // expected number of plays.
    struct Case {
        int loops;
        LoopType type;
        std::vector<float> startsAt;
    };
    // Loop counts 0 and 1 both mean a single play. With three plays, a restart begins at 10 from
    // the second on because the last one ended there, while a yoyo's second play runs back to 0
    // and its third starts from there.
    const std::vector<Case> cases = {
        {0, LoopType::Restart, {0}},
        {1, LoopType::Restart, {0}},
        {3, LoopType::Restart, {0, 10, 10}},
        {3, LoopType::yoyo, {0, 10, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.loops) + (c.type == LoopType::yoyo ? " yoyo" : " restart"));
        World world;
        ZentrovaAnimator* a = Mover(world, "A", 10, 0.1f);
        // B lasts 0.04 s against A's 0.1 s, so it is done before A finishes again and every
        // trigger can be counted as a separate start.
        ZentrovaAnimator* chained = Mover(world, "B", 1, 0.04f);
        a->animationWrapper->amountOfLoops = c.loops;
        a->animationWrapper->loopType = c.type;
        a->animationWrapper->FinishAnimations = {chained};
        std::vector<float> startsAt;
        int finishes = 0, chainedStarts = 0;
        // The event is raised before the first step moves the object; otherwise the first entry
        // would be 2 and not 0.
        a->animationWrapper->OnStarted.Add([&] { startsAt.push_back(X(a)); });
        a->animationWrapper->OnFinished.Add([&] { ++finishes; });
        chained->animationWrapper->OnStarted.Add([&] { ++chainedStarts; });

        a->DoAnimate();
        world.Frames(60);
        EXPECT_EQ(startsAt, c.startsAt);
        EXPECT_EQ(finishes, static_cast<int>(c.startsAt.size()));
        EXPECT_EQ(chainedStarts, finishes);
        // The yoyo ends on 10 as well, because three is an odd number of plays: out, back, out.
        EXPECT_EQ(X(a), 10.0f);
        EXPECT_TRUE(a->animationWrapper->isDone);
    }
}

TEST(ZentrovaAnimator, AnEndlessLoopNeverStopsAndResetStartsItAgain) {
    World world;
    ZentrovaAnimator* a = Mover(world, "A", 10, 0.1f);
    a->animationWrapper->amountOfLoops = -1;
    int finishes = 0;
    a->animationWrapper->OnFinished.Add([&] { ++finishes; });
    a->DoAnimate();
    world.Frames(200);
    // 200 frames are 4 s, room for at most 40 plays of 0.1 s; 25 leaves slack for frames spent
    // between plays.
    EXPECT_GE(finishes, 25);
    EXPECT_FALSE(a->animationWrapper->isDone);

    a->StopAnimation();
    // Anything still under way may run out here before the count is taken as the reference.
    world.Frames(10);
    const int stopped = finishes;
    world.Frames(30);
    EXPECT_EQ(finishes, stopped);

    a->Reset(false);  // stop, back to the start, then the finish step loops again
    // The finish is counted before any frame has run, so Reset raises it within the call.
    EXPECT_EQ(finishes, stopped + 1);
    world.Frames(30);
    EXPECT_GT(finishes, stopped + 1);
}

TEST(ZentrovaAnimator, ATwicePlayedToEntryStartsAgainFromTheFirstPlaysStart) {
    World world;
    ZentrovaAnimator* a = Mover(world, "A", 10, 0.1f);
    a->DoAnimateWithoutDelay();
    world.Frames(12);
    ASSERT_EQ(X(a), 10.0f);
    a->DoAnimateWithoutDelay();
    // t 0.2 of the way from 0 to 10. A start taken from the current position would leave x at 10.
    EXPECT_NEAR(X(a), 2.0f, 1e-4f);  // not an empty move from 10 to 10
    EXPECT_EQ(a->animationWrapper->startPos, glm::vec3(0.0f));
    world.Frames(12);
    EXPECT_EQ(X(a), 10.0f);

    // Relative entries add to wherever the object is.
    ZentrovaAnimator* r = Mover(world, "R", 3, 0.1f);
    r->animationWrapper->isRelative = true;
    // The object is moved after the animator was added at 0, so the play must read the position
    // afresh: 5 + 3 = 8.
    r->gameObject().transform().SetPosition({5, 0, 0});
    r->DoAnimateWithoutDelay();
    world.Frames(12);
    EXPECT_EQ(X(r), 8.0f);
}

TEST(ZentrovaAnimator, AFromFadeShowsItsAuthoredAlphaAsSoonAsItsObjectIsEnabled) {
    World world;
    auto* parent = world.scene.CreateObject("Screen");
    // The parent is inactive before the animator is added, so the animator is not enabled yet and
    // the image keeps its own alpha.
    parent->SetActive(false);
    auto* panel = world.scene.CreateObject("Panel", &parent->transform());
    auto* image = panel->AddComponent<Engine::Image>();
    image->SetColor({0.2f, 0.3f, 0.4f, 1.0f});
    auto w = Entry(panel, AnimationType::Color, 0.1f);
    w->animationColorType = AnimationColorType::Fade;
    w->animationMaterialType = AnimationMaterialType::Image;
    // FROM swaps the roles: the authored 0.3 is where the fade begins, and the image's own alpha
    // of 1 is where it ends.
    w->animationToOrFrom = ToOrFrom::FROM;
    w->alpha = 0.3f;
    auto* animator = panel->AddComponent<ZentrovaAnimator>(w);
    EXPECT_EQ(image->color().a, 1.0f);

    parent->SetActive(true);
    // No play has started yet. Showing 0.3 at once avoids a flash of the full image before the
    // fade begins.
    EXPECT_EQ(image->color(), glm::vec4(0.2f, 0.3f, 0.4f, 0.3f));
    animator->DoAnimate();
    world.Frames(12);
    EXPECT_EQ(image->color().a, 1.0f);

    // Hidden after a play: stopped and put back to rest, so the next show fades again.
    parent->SetActive(false);
    EXPECT_EQ(image->color().a, 1.0f);
    parent->SetActive(true);
    EXPECT_EQ(image->color().a, 0.3f);
}

TEST(ZentrovaAnimator, DisablingMidPlayStopsAndResetsTheEntry) {
    World world;
    ZentrovaAnimator* a = Mover(world, "A", 10, 1.0f);
    a->DoAnimate();
    // About 0.2 s of a 1 s move, so the object is near 2 when it is disabled.
    world.Frames(10);
    ASSERT_GT(X(a), 1.0f);
    a->gameObject().SetActive(false);
    // Stopping and returning to the start both happen inside SetActive, without a frame.
    EXPECT_EQ(X(a), 0.0f);
    EXPECT_TRUE(a->animationWrapper->isDone);
    a->gameObject().SetActive(true);
    // Enabling the object again must not resume the play that was cut off.
    world.Frames(30);
    EXPECT_EQ(X(a), 0.0f);
}

TEST(ZentrovaAnimator, DelaysAreCountedInPhysicsStepsAndAnOverrideOfZeroStartsAtOnce) {
    World world;
    ZentrovaAnimator* a = Mover(world, "A", 10, 0.1f);
    a->animationWrapper->startDelay = 0.5f;
    int starts = 0;
    a->animationWrapper->OnStarted.Add([&] { ++starts; });

    // The entry's own delay of 0.5 s is overridden for this call only, as the next call shows by
    // waiting.
    a->DoAnimateBackwardsWithNewDelay(0.0f);
    EXPECT_EQ(starts, 1);

    a->DoAnimateBackwards();
    EXPECT_EQ(starts, 1);
    // The start may come no earlier than frame 24 and no later than frame 25; 0.5 / 0.02 = 25.
    world.Frames(23);
    EXPECT_EQ(starts, 1);
    world.Frames(2);
    EXPECT_EQ(starts, 2);  // 25 steps of 0.02 s

    // One second of delay is fifty steps of 0.02 s, one per frame: 50 frames at 60 fps.
    ZentrovaAnimator* slow = Mover(world, "Slow", 1, 0.1f);
    slow->animationWrapper->startDelay = 1.0f;
    int slowStarts = 0;
    slow->animationWrapper->OnStarted.Add([&] { ++slowStarts; });
    slow->DoAnimate();
    // These frames are shorter than the physics step: fifty of them cover only about 0.83 s. The
    // start on the fiftieth shows that steps are counted, not elapsed time.
    world.Frames(49, 1.0 / 60.0);
    EXPECT_EQ(slowStarts, 0);
    world.Frames(1, 1.0 / 60.0);
    EXPECT_EQ(slowStarts, 1);
}

TEST(ZentrovaAnimator, StartAnimationsOfABackwardsPlayPlayForwards) {
    World world;
    ZentrovaAnimator* a = Mover(world, "A", 10, 0.1f);
    ZentrovaAnimator* b = Mover(world, "B", 5, 0.1f);
    a->animationWrapper->StartAnimations = {b};
    std::vector<float> seen;
    b->animationWrapper->OnStarted.Add([&] { seen.push_back(X(b)); });

    a->DoAnimateBackwardsWithoutDelay();
    // The first step of a backwards play from 0 to 10 lands on 10 - 2 = 8.
    EXPECT_NEAR(X(a), 8.0f, 1e-4f);  // A itself goes backwards
    world.Frames(2);
    // Taken while B is still on its way, to show that it really travels and is not just placed on
    // its end.
    const float early = X(b);
    world.Frames(12);
    EXPECT_LT(early, 5.0f);
    EXPECT_EQ(X(b), 5.0f);  // B went forwards to its end
    EXPECT_EQ(seen.size(), 1u);
}

TEST(ZentrovaAnimator, TotalDurationCountsChainsAndEndsOnChainsThatLoop) {
    World world;
    auto make = [&](const std::string& name, float duration, float delay) {
        ZentrovaAnimator* a = Mover(world, name, 1, duration);
        a->animationWrapper->startDelay = delay;
        return a;
    };
    ZentrovaAnimator* a = make("A", 1.0f, 0.5f);
    ZentrovaAnimator* finish = make("F", 0.3f, 0.2f);
    a->animationWrapper->FinishAnimations = {finish};
    // A takes 0.5 + 1.0 = 1.5 s and its finish chain adds 0.2 + 0.3 = 0.5 s; with false the chain
    // is left out.
    EXPECT_FLOAT_EQ(ExtensionMethods::TotalDuration(a, true), 2.0f);
    EXPECT_FLOAT_EQ(ExtensionMethods::TotalDuration(a, false), 1.5f);

    ZentrovaAnimator* start = make("S", 3.0f, 0.0f);
    a->animationWrapper->StartAnimations = {start};
    // Start animations run alongside, so the longer branch counts: 3.0 s against 2.0 s. A's delay
    // of 0.5 s is not added to the start branch.
    EXPECT_FLOAT_EQ(ExtensionMethods::TotalDuration(a, true), 3.0f);

    // A finishes into B and B into A: each counts the other once, itself never again.
    ZentrovaAnimator* x = make("X", 1.0f, 0.0f);
    ZentrovaAnimator* y = make("Y", 2.0f, 0.0f);
    x->animationWrapper->FinishAnimations = {y};
    y->animationWrapper->FinishAnimations = {x};
    // X gives 1 and Y gives 2; coming back to X on the same path adds nothing, which also ends the
    // recursion.
    EXPECT_FLOAT_EQ(ExtensionMethods::TotalDuration(x, true), 3.0f);
    EXPECT_FLOAT_EQ(ExtensionMethods::TotalDuration(y, true), 3.0f);
    ZentrovaAnimator* self = make("Self", 0.5f, 0.0f);
    self->animationWrapper->FinishAnimations = {self};
    self->animationWrapper->StartAnimations = {self};
    EXPECT_FLOAT_EQ(ExtensionMethods::TotalDuration(self, true), 0.5f);

    // One animator reached by two branches counts in both.
    ZentrovaAnimator* top = make("Top", 1.0f, 0.0f);
    ZentrovaAnimator* left = make("Left", 1.0f, 0.0f);
    ZentrovaAnimator* right = make("Right", 2.0f, 0.0f);
    ZentrovaAnimator* shared = make("Shared", 1.0f, 0.0f);
    top->animationWrapper->FinishAnimations = {left, right};
    left->animationWrapper->FinishAnimations = {shared};
    right->animationWrapper->FinishAnimations = {shared};
    // The left branch is 1 + 1 = 2 and the right one 2 + 1 = 3, so the total is 1 + 3 = 4. If
    // Shared counted only on the first visit, the right branch would drop to 2 and the total to 3.
    EXPECT_FLOAT_EQ(ExtensionMethods::TotalDuration(top, true), 4.0f);

    ZentrovaAnimator* negative = make("Negative", -2.0f, -1.0f);
    // A negative delay or duration must not shorten a chain, and no animator at all counts as 0.
    EXPECT_EQ(ExtensionMethods::TotalDuration(negative, true), 0.0f);
    EXPECT_EQ(ExtensionMethods::TotalDuration(nullptr, true), 0.0f);
}

TEST(ZentrovaMultiAnimator, CopiesAreMadeOncePerObjectAndKeepTheirFirstValues) {
    World world;
    auto* holder = world.scene.CreateObject("Template");
    auto t = Entry(holder, AnimationType::Color, 1.0f);
    t->animationColorType = AnimationColorType::Fade;
    t->animationMaterialType = AnimationMaterialType::Image;
    t->materialPropertyName = MaterialColorName::_TintColor;
    t->startDelay = 0.5f;
    t->alpha = 0.0f;
    auto* templateAnimator = holder->AddComponent<ZentrovaAnimator>(t);
    auto* multi = holder->AddComponent<ZentrovaMultiAnimator>();
    multi->animator = templateAnimator;

    auto* card = world.scene.CreateObject("Card");
    card->AddComponent<Engine::Image>();
    // The three numbers are curve offset, start delay and duration, in that order. A zero keeps
    // the template's value, so this copy gets 1.0 s and a delay of 0.5 s.
    WrapperPtr first = multi->CreateAnimation(card, 0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->duration, 1.0f);
    EXPECT_EQ(first->startDelay, 0.5f);
    EXPECT_EQ(first->materialId, "_TintColor");
    EXPECT_EQ(first->objectToLerp.Get(), card);
    EXPECT_EQ(first->lerpChildImages.size(), 1u);

    // A copy already exists for the card, so these numbers are ignored and the same pointer comes
    // back.
    WrapperPtr again = multi->CreateAnimation(card, 0.3f, 0.2f, 2.0f);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->duration, 1.0f);
    EXPECT_EQ(multi->GetAnimation(card), first);

    auto* other = world.scene.CreateObject("Other");
    // An object without a copy does take the numbers given with the first call.
    WrapperPtr custom = multi->CreateAnimation(other, 0.3f, 0.2f, 2.0f);
    EXPECT_NE(custom, first);
    EXPECT_EQ(custom->duration, 2.0f);
    EXPECT_EQ(custom->startDelay, 0.2f);
    EXPECT_EQ(custom->curveOffset, 0.3f);

    // The copy fades its own object, run by the template's animator.
    multi->AnimateWithoutDelay(card);
    // 60 frames are 1.2 s, enough for the 1 s fade but not with its delay of 0.5 s on top, so this
    // also shows that the delay was skipped.
    world.Frames(60);
    EXPECT_EQ(card->GetComponent<Engine::Image>()->color().a, 0.0f);
}

TEST(ZentrovaMultiAnimator, PlaysNeedTheTemplatesObjectActive) {
    World world;
    ZentrovaAnimator* templateAnimator = Mover(world, "Template", 4, 0.1f);
    auto* multi = world.scene.CreateObject("Multi")->AddComponent<ZentrovaMultiAnimator>();
    multi->animator = templateAnimator;
    auto* target = world.scene.CreateObject("Target");
    // Only the template's object is switched off; the multi-animator and the target stay active,
    // so the refusal depends on the template alone.
    templateAnimator->gameObject().SetActive(false);

    Engine::LogCapture log;
    multi->Animate(target);
    world.Frames(10);
    EXPECT_TRUE(log.Contains(
        "ZentrovaMultiAnimator 'Multi' could not start the animation for 'Target' because animation is inactive."));
    EXPECT_EQ(target->transform().position().x, 0.0f);

    templateAnimator->gameObject().SetActive(true);
    multi->Animate(target);
    // The same call now works with no other change, and it is the target that moves, not the
    // template.
    world.Frames(10);
    EXPECT_EQ(target->transform().position().x, 4.0f);
}

}  // namespace
