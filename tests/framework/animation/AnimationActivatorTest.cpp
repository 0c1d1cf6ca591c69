/*
 * Checks that shared template animations can be played on other objects through an activator, and
 * that a loader can find those templates by name. Template builds the source animation; the
 * components under test then make or reuse one copy per target object. The tests step the world in
 * 0.02 s frames and read scales, copies and start counts in between.
 */
#include "framework/animation/ZentrovaAnimationActivator.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Log.h"
#include "framework/animation/AnimationTestSupport.h"
#include "framework/animation/LoadAnimationRuntime.h"
#include "framework/animation/LoadAnimationRuntimeEventTrigger.h"
#include "framework/animation/PointerEventTrigger.h"
#include "framework/animation/ZentrovaMultiAnimator.h"

namespace {

using namespace Zentrova::Framework;
using AnimationTest::Entry;
using AnimationTest::World;

// A shared template "Pop" (scale to 2 over 0.2 s) on an object of its own.
ZentrovaMultiAnimator* Template(World& world, const char* name, float duration = 0.2f) {
    auto* holder = world.scene.CreateObject(name);
    auto w = Entry(holder, AnimationType::Scale, duration);
    w->scale = {2, 2, 2};
    auto* multi = holder->AddComponent<ZentrovaMultiAnimator>();
    multi->animator = holder->AddComponent<ZentrovaAnimator>(w);
    return multi;
}

TEST(ZentrovaAnimationActivator, PlaysTheTemplatesOnItsOwnObjectWithItsFirstValues) {
    World world;
    ZentrovaMultiAnimator* pop = Template(world, "Pop");
    auto* card = world.scene.CreateObject("Card");
    // The card stays inactive while it is configured, so the later SetActive(true) finds the
    // template list and the forward flag already set.
    card->SetActive(false);
    auto* activator = card->AddComponent<ZentrovaAnimationActivator>();
    activator->multiAnimations = {pop};
    // This differs from the template's 0.2 s on purpose: the copy's duration then tells which of
    // the two supplied it.
    activator->duration = 0.5f;
    activator->OnEnabledForward = true;

    card->SetActive(true);  // plays forwards at once, with the template's own values
    ASSERT_EQ(activator->tempLerps.size(), 1u);
    WrapperPtr copy = pop->GetAnimation(card);
    EXPECT_EQ(copy->duration, 0.2f);
    // 15 frames are 0.3 s, enough for a 0.2 s play but not for one of 0.5 s.
    world.Frames(15);
    EXPECT_EQ(card->transform().localScale(), glm::vec3(2));

    // A play operation keeps the copy made first: the activator's 0.5 s has no effect.
    activator->DoAnimateBackwardsWithoutDelay();
    EXPECT_EQ(activator->tempLerps[0], copy);
    world.Frames(15);
    EXPECT_EQ(card->transform().localScale(), glm::vec3(1));

    auto* fresh = world.scene.CreateObject("Fresh");
    auto* second = fresh->AddComponent<ZentrovaAnimationActivator>();
    second->multiAnimations = {pop};
    second->duration = 0.5f;
    // The list was filled after the component was added, so this play makes the first copy and the
    // activator's 0.5 s does apply.
    second->DoAnimateWithoutDelay();
    EXPECT_EQ(second->tempLerps[0]->duration, 0.5f);

    // Switched off: the copy finishes, stops and rests.
    card->SetActive(false);
    EXPECT_TRUE(copy->isDone);
}

TEST(LoadAnimationRuntime, FindsTemplatesByNameAndSpacesTriggeredPlays) {
    World world;
    ZentrovaMultiAnimator* pop = Template(world, "Pop");
    Template(world, "Spin");
    auto* tile = world.scene.CreateObject("Tile");
    tile->SetActive(false);
    auto* activator = tile->AddComponent<ZentrovaAnimationActivator>();
    // Capturing starts before the loader exists, so the message is caught whether adding or
    // enabling writes it.
    Engine::LogCapture log;
    tile->AddComponent<LoadAnimationRuntime>(std::vector<std::string>{"Pop", "Missing", "Spin"}, activator);
    tile->SetActive(true);
    // The unknown name is skipped and logged, and the found templates keep the order of the names.
    ASSERT_EQ(activator->multiAnimations.size(), 2u);
    EXPECT_EQ(activator->multiAnimations[0].Get(), pop);
    EXPECT_TRUE(log.Contains("'Missing'"));

    auto* button = world.scene.CreateObject("Button");
    auto* trigger = button->AddComponent<PointerEventTrigger>();
    button->AddComponent<LoadAnimationRuntimeEventTrigger>(
        std::vector<Engine::PointerEvents>{Engine::kPointerDown, Engine::kPointerClick},
        std::vector<std::string>{"Pop", "Pop"});
    ASSERT_EQ(trigger->triggers.size(), 2u);
    EXPECT_EQ(trigger->pointerEvents(), static_cast<unsigned>(Engine::kPointerDown | Engine::kPointerClick));
    int starts = 0;
    // Both events name the same template, so they share this one copy for the button and one
    // counter sees both plays.
    pop->GetAnimation(button)->OnStarted.Add([&] { ++starts; });

    // Down and click in one frame: the second play waits for the first to be 0.1 s old.
    trigger->OnPointerDown({});
    trigger->OnPointerClick({});
    EXPECT_EQ(starts, 1);
    // Four frames make 0.08 s, still short of 0.1 s; three more make 0.14 s and let the waiting
    // play start.
    world.Frames(4);
    EXPECT_EQ(starts, 1);
    world.Frames(3);
    EXPECT_EQ(starts, 2);
}

}  // namespace
