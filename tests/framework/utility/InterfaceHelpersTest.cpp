/*
 * Runs the small interface helpers frame by frame in a scene of their own: the rolling number, the
 * button pause, the self-hiding object and the frame rate display. Frames supplies the scene and
 * steps it by fixed amounts, so waiting in a test means calling Run, with no real time passing.
 * Most checks sit on both sides of a time limit, once shortly before it and once after, so
 * changing a default duration can break them.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/animation/ZentrovaAnimationHandler.h"
#include "framework/animation/ZentrovaAnimator.h"
#include "framework/utility/AutoDeactivateObject.h"
#include "framework/utility/ButtonClickSpamPrevention.h"
#include "framework/utility/FPS.h"
#include "framework/utility/NumbersUpdate.h"

namespace {

using namespace Zentrova::Framework;
using Interface::NumbersUpdate;

struct Frames {
    Engine::Scene scene;
    // Declared after scene so that it is built from a living scene and released before that scene
    // is destroyed.
    Engine::Scene::CurrentScope context{scene};
    void Run(double seconds, double dt = 0.1) {
        // Adding 0.5 rounds to the nearest frame count. 0.3 / 0.1 comes out slightly below 3 in
        // doubles and would otherwise be cut to 2 frames.
        const int n = static_cast<int>(seconds / dt + 0.5);
        for (int i = 0; i < n; ++i) scene.Frame(dt);
    }
};

// A number label with a hidden child label for the change, ready to roll once the constructor is
// done.
struct Counter : Frames {
    Engine::Text* label = nullptr;
    Engine::Text* change = nullptr;
    NumbersUpdate* numbers = nullptr;

    explicit Counter(const std::string& shown) {
        auto* object = scene.CreateObject("Coins");
        label = object->AddComponent<Engine::Text>(shown);
        numbers = object->AddComponent<NumbersUpdate>();
        auto* changeObject = scene.CreateObject("Change", &object->transform());
        change = changeObject->AddComponent<Engine::Text>("");
        // Starts hidden, so a test that later finds it active knows that the counter showed it.
        changeObject->SetActive(false);
        numbers->numberIncreaseDisplay = change;
        scene.Frame(0.1);  // its first frame reads the number shown
    }
};

TEST(NumbersUpdate, RollsVisiblyToANewTargetWithTheChangeShown) {
    Counter c("100");
    ASSERT_EQ(c.numbers->currentNumber, 100);
    c.numbers->SetNumber(120, true);
    EXPECT_EQ(c.change->text(), "+20");
    EXPECT_TRUE(c.change->gameObject().activeSelf());
    c.Run(0.3);
    // std::stoi stops at a comma, which is harmless here because the numbers stay below 1,000;
    // "1,500" would read as 1.
    const int mid = std::stoi(c.label->text());
    EXPECT_GT(mid, 100);
    EXPECT_LT(mid, 120);
    c.Run(0.4);
    EXPECT_EQ(c.label->text(), "120");

    // A drop shows no plus sign.
    c.numbers->SetNumber(1500, true);
    c.Run(1.0);
    EXPECT_EQ(c.label->text(), "1,500");
    // The difference is taken from the number reached before: 1450 - 1500 is -50, whose own minus
    // sign is the only sign shown.
    c.numbers->SetNumber(1450, true);
    EXPECT_EQ(c.change->text(), "-50");
}

TEST(NumbersUpdate, AnInvisibleChangeJumpsOnTheNextFrameAndTheSameTargetDoesNothing) {
    Counter c("100");
    c.numbers->SetNumber(120, false);
    // Even without a visible roll the label isn't written inside SetNumber; the new number appears
    // with the next frame.
    EXPECT_EQ(c.label->text(), "100");
    c.scene.Frame(0.1);
    EXPECT_EQ(c.label->text(), "120");
    EXPECT_FALSE(c.change->gameObject().activeSelf());
    EXPECT_EQ(c.change->text(), "");

    // A marker text: had the repeated target 120 started a roll or a redraw, the marker would have
    // been overwritten.
    c.label->SetText("tampered");
    c.numbers->SetNumber(120, true);
    c.Run(1.0);
    EXPECT_EQ(c.label->text(), "tampered");
    EXPECT_EQ(c.change->text(), "");
}

TEST(NumbersUpdate, FloatsCountTheChangeAtTheShownPrecision) {
    Counter c("2.5");
    c.numbers->formatSpecifier = "F1";
    c.numbers->SetNumber(2.54f, true);  // shows 2.5 either way: no change label
    EXPECT_EQ(c.change->text(), "");
    // The change is the difference of the shown numbers. 3.75 shows as 3.8 and the number before
    // as 2.5, which gives +1.3.
    c.numbers->SetNumber(3.75f, true);
    EXPECT_EQ(c.change->text(), "+1.3");
    c.Run(1.0);
    EXPECT_EQ(c.label->text(), "3.8");
}

// Start and end animations that take no time must not hold the counter: every roll
// ends, and the end animation plays once per roll.
TEST(NumbersUpdate, ZeroLengthStartAndEndAnimationsNeverLockItUp) {
    Counter c("0");
    c.scene.CreateObject("AnimationHandler")->AddComponent<ZentrovaAnimationHandler>();
    auto* holder = c.scene.CreateObject("Badge");
    // Makes a new wrapper per call, so the two animators don't share one and the start callback
    // added to Out doesn't count In.
    auto entry = [&] {
        auto w = std::make_shared<ZentrovaAnimationWrapper>();
        w->objectToLerp = holder;
        w->animationType = AnimationType::Scale;
        w->scale = {1.2f, 1.2f, 1.2f};
        w->duration = 0.0f;
        return w;
    };
    holder->AddComponent<ZentrovaAnimator>(entry(), "In");
    auto* out = holder->AddComponent<ZentrovaAnimator>(entry(), "Out");
    int endPlays = 0;
    out->animationWrapper->OnStarted.Add([&] { ++endPlays; });
    c.numbers->animationObject = holder;
    c.numbers->animationStart = "In";
    c.numbers->animationEnd = "Out";
    // Index 0 is the animator called In, because it was added first; swapping the two AddComponent
    // lines would break this.
    c.numbers->animationStartAnim = holder->GetComponents<ZentrovaAnimator>()[0];
    c.numbers->animationEndAnim = out;

    c.numbers->SetNumber(150, true);
    c.Run(3.0);
    EXPECT_EQ(c.label->text(), "150");
    EXPECT_EQ(endPlays, 1);
    EXPECT_FALSE(c.numbers->animationBusy);
    EXPECT_FALSE(c.numbers->animationStarted);
    EXPECT_FALSE(c.change->gameObject().activeSelf());

    // A second roll shows that the state was fully reset: a flag left over from the first would
    // block it or change the count of end plays.
    c.numbers->SetNumber(200, true);
    c.Run(3.0);
    EXPECT_EQ(c.label->text(), "200");
    EXPECT_EQ(endPlays, 2);
}

TEST(ButtonClickSpamPrevention, IgnoresASecondTapWithinItsPause) {
    Frames f;
    auto* object = f.scene.CreateObject("Buy");
    auto* look = object->AddComponent<Engine::Image>();
    auto* button = object->AddComponent<Engine::Button>();
    int taps = 0;
    button->onClick.Add([&] { ++taps; });
    object->AddComponent<ButtonClickSpamPrevention>();
    f.scene.Frame(0.1);

    // Both presses fall in the same frame, so the block must take effect within the first click
    // and not on the next update.
    button->Press();
    button->Press();
    EXPECT_EQ(taps, 1);
    // After 0.2 s the button is still blocked and after 0.4 s it is free, so the pause has to end
    // between the two.
    f.Run(0.2);
    button->Press();
    EXPECT_EQ(taps, 1);
    f.Run(0.2);
    button->Press();
    EXPECT_EQ(taps, 2);

    // Switched off while blocked: no pending release, and on again it takes taps.
    object->SetActive(false);
    f.Run(0.5);
    object->SetActive(true);
    f.scene.Frame(0.1);
    // And it looks like a control that takes taps, not a disabled one.
    EXPECT_EQ(look->tint(), button->colors().normal);
    button->Press();
    EXPECT_EQ(taps, 3);

    // A paused game (time scale 0) gets the button back after the same real time.
    f.scene.time().SetTimeScale(0.0f);
    // The press above blocked the button again. Scaled time stands still here, so the release must
    // count unscaled time to arrive.
    f.Run(0.4);
    button->Press();
    EXPECT_EQ(taps, 4);
}

TEST(AutoDeactivateObject, HidesItsObjectAfterItsTimeEachTimeItIsShown) {
    Frames f;
    auto* toast = f.scene.CreateObject("Toast");
    toast->SetActive(false);  // authored first, then shown
    // Added while the object is inactive, so the delay is already 0.5 s when the object is first
    // shown.
    toast->AddComponent<AutoDeactivateObject>()->activateAfterSeconds = 0.5f;
    toast->SetActive(true);
    f.Run(0.4);
    EXPECT_TRUE(toast->activeSelf());
    f.Run(0.2);
    EXPECT_FALSE(toast->activeSelf());

    toast->SetActive(true);
    f.Run(0.3);
    toast->SetActive(false);  // hidden early: the pending hide goes with it
    toast->SetActive(true);
    // 0.7 s have run since the first showing but just 0.4 s since the second. A timer left from
    // the first would have hidden the object by now.
    f.Run(0.4);
    EXPECT_TRUE(toast->activeSelf());
    f.Run(0.2);
    EXPECT_FALSE(toast->activeSelf());
}

}  // namespace

namespace {

using Zentrova::Framework::Utility::Development::FPS;

TEST(FPS, AveragesTheFrameRateAndColoursItByThreshold) {
    struct Case {
        double frameSeconds;
        const char* shown;
        glm::vec4 color;
    };
    const glm::vec4 green(0, 1, 0, 1), red(1, 0, 0, 1), yellow(1, 0.92f, 0.016f, 1);
    // The colour doesn't simply worsen as the rate falls: 60 and 40 are green, 25 is red, and 8,
    // the slowest, is yellow.
    for (const Case c : {Case{1.0 / 60.0, "60.0", green}, Case{1.0 / 40.0, "40.0", green}, Case{0.04, "25.0", red},
                         Case{0.125, "8.0", yellow}}) {
        SCOPED_TRACE(c.shown);
        Frames f;
        // Raises the limit on a frame's delta time, so that a slow frame of 0.125 s counts in full
        // and reads as 8.0.
        f.scene.time().SetMaximumDeltaTime(1.0f);
        auto* fps = f.scene.CreateObject("FPS")->AddComponent<FPS>();
        // The step count is rounded, so the slowest case runs 13 frames, or 1.625 s, and the
        // fastest runs 96.
        f.Run(1.6, c.frameSeconds);
        EXPECT_EQ(fps->sFPS, c.shown);
        EXPECT_EQ(fps->color, c.color);
        ASSERT_TRUE(fps->style);
        EXPECT_EQ(fps->style->text(), std::string(c.shown) + " FPS");
    }
    FPS format;
    format.nbDecimal = 14;  // clamped to 10
    EXPECT_EQ(format.Format(1.5f), "1.5000000000");
    // A negative count of decimals acts as zero, so 59.7 is rounded to 60 and not cut to 59.
    format.nbDecimal = -2;
    EXPECT_EQ(format.Format(59.7f), "60");
}

}  // namespace
