/*
 * Checks easing as plain function calls, with no scene or tween running: progress goes into
 * Evaluate and a shaped value comes back. The first test holds the listed eases to one contract
 * for their ends, clamping and names, the second pins values in between and the overshoot, and the
 * last feeds Ease::Custom a Curve through the optional pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/Curve.h"
#include "engine/tween/Ease.h"

namespace {

using Engine::Ease;
namespace Easing = Engine::Easing;

TEST(EaseTest, EveryEaseStartsAtZeroEndsAtOneAndRoundTripsItsName) {
    for (Ease e : Easing::kBuiltIn) {
        const std::string name(Easing::Name(e));
        SCOPED_TRACE(name);
        EXPECT_NEAR(Easing::Evaluate(e, 0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(Easing::Evaluate(e, 1.0f), 1.0f, 1e-6f);
        // Progress outside 0..1 (a late frame, a negative rewind) is clamped.
        EXPECT_NEAR(Easing::Evaluate(e, -0.5f), 0.0f, 1e-6f);
        EXPECT_NEAR(Easing::Evaluate(e, 1.5f), 1.0f, 1e-6f);
        // This must be an ASSERT, because the next line dereferences the optional and doing so on
        // an empty one is undefined.
        ASSERT_TRUE(Easing::Parse(name).has_value());
        EXPECT_EQ(*Easing::Parse(name), e);
    }
    // Parsing is case sensitive: InOutSine is a known name, yet the same word with a small first
    // letter gives nothing.
    EXPECT_FALSE(Easing::Parse("inOutSine").has_value());
    EXPECT_FALSE(Easing::Parse("Bouncy").has_value());
}

TEST(EaseTest, ShapesInBetween) {
    struct Case {
        Ease ease;
        float t;
        float expected;
    };
    // The in-out eases are checked in both halves, since each half has its own formula. InOutQuad
    // at 0.25 is 2 * 0.25 * 0.25 = 0.125, and at 0.75 it is 1 - 2 * 0.25 * 0.25 = 0.875.
    const Case cases[] = {
        {Ease::Linear, 0.3f, 0.3f},
        {Ease::InSine, 0.5f, 1.0f - 0.70710678f},
        {Ease::OutSine, 0.5f, 0.70710678f},
        {Ease::InOutSine, 0.5f, 0.5f},
        {Ease::InOutSine, 0.25f, 0.14644661f},
        {Ease::InQuad, 0.5f, 0.25f},
        {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::InOutQuad, 0.25f, 0.125f},
        {Ease::InOutQuad, 0.75f, 0.875f},
        {Ease::InCubic, 0.5f, 0.125f},
        {Ease::OutCubic, 0.5f, 0.875f},
        {Ease::InOutCubic, 0.25f, 0.0625f},
        {Ease::InOutCubic, 0.75f, 0.9375f},
        {Ease::OutBounce, 0.5f, 0.765625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Easing::Name(c.ease)) + " at " + std::to_string(c.t));
        EXPECT_NEAR(Easing::Evaluate(c.ease, c.t), c.expected, 1e-5f);
    }
    // The overshooting eases leave 0..1 on the side they are named for.
    float minInBack = 1, maxOutBack = 0, maxElastic = 0;
    // Sampling skips 0 and 1, where the eases are pinned, so an extreme found here comes from the
    // inside of the curve.
    for (int i = 1; i < 100; ++i) {
        const float t = i / 100.0f;
        minInBack = std::min(minInBack, Easing::Evaluate(Ease::InBack, t));
        maxOutBack = std::max(maxOutBack, Easing::Evaluate(Ease::OutBack, t));
        maxElastic = std::max(maxElastic, Easing::Evaluate(Ease::OutElastic, t));
    }
    EXPECT_LT(minInBack, -0.05f);
    EXPECT_GT(maxOutBack, 1.05f);
    EXPECT_GT(maxElastic, 1.1f);
    EXPECT_NEAR(Easing::Evaluate(Ease::InOutBack, 0.5f), 0.5f, 1e-5f);
}

TEST(EaseTest, CustomFollowsItsCurveAndFallsBackToLinear) {
    // The curve peaks halfway and returns to 0, so a custom ease, unlike the listed ones, may
    // finish back at its start value.
    const Engine::Curve punch({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}});
    EXPECT_NEAR(Easing::Evaluate(Ease::Custom, 0.5f, &punch), 1.0f, 1e-6f);
    EXPECT_NEAR(Easing::Evaluate(Ease::Custom, 1.0f, &punch), 0.0f, 1e-6f);
    EXPECT_NEAR(Easing::Evaluate(Ease::Custom, 0.4f, nullptr), 0.4f, 1e-6f);
}

}  // namespace
