/*
 * Shapes a tween's straight 0..1 progress into eased progress and translates eases to and from
 * their content names. Evaluate settles both ends of the range first, so the formulas in its
 * switch only run strictly between 0 and 1. Parse and Name search one shared table, which keeps
 * the text and the enum in step. There is no mutable state, so calls can come in any order.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Curve.h"

namespace Engine::Easing {

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kBack = 1.70158f;
constexpr float kBackInOut = kBack * 1.525f;

// Four arcs of one parabola, each moved to its own centre and lifted so that they meet. For t =
// 0.5 the second arc applies: t becomes 0.5 - 0.5454 = -0.0454, and 7.5625 * t * t + 0.75 gives
// about 0.766.
float Bounce(float t) {
    constexpr float n = 7.5625f, d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

struct Named {
    Ease ease;
    std::string_view name;
};
// An ease without a row here cannot be parsed, and Name would report it as "Linear".
constexpr Named kNames[] = {
    {Ease::Linear, "Linear"},         {Ease::InSine, "InSine"},         {Ease::OutSine, "OutSine"},
    {Ease::InOutSine, "InOutSine"},   {Ease::InQuad, "InQuad"},         {Ease::OutQuad, "OutQuad"},
    {Ease::InOutQuad, "InOutQuad"},   {Ease::InCubic, "InCubic"},       {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"}, {Ease::InBack, "InBack"},         {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},   {Ease::OutElastic, "OutElastic"}, {Ease::OutBounce, "OutBounce"},
    {Ease::Custom, "Custom"},
};
}  // namespace

float Evaluate(Ease ease, float t, const Curve* custom) {
    if (!(t > 0.0f)) return ease == Ease::Custom && custom ? custom->Evaluate(0.0f) : 0.0f;  // also NaN
    // Also makes the end exact: the OutElastic formula at 1 would give about 1.0005, leaving the
    // target slightly off its end value.
    if (t >= 1.0f) return ease == Ease::Custom && custom ? custom->Evaluate(1.0f) : 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 2.0f) / 2.0f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - std::pow(1.0f - t, 3.0f);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * t * t * t : 1.0f - std::pow(-2.0f * t + 2.0f, 3.0f) / 2.0f;
        case Ease::InBack:
            // Dips below 0 early on: t = 0.5 gives about -0.088, so users of the result must
            // accept values outside 0..1.
            return (kBack + 1.0f) * t * t * t - kBack * t * t;
        case Ease::OutBack: {
            float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            float u = 2.0f * t;
            if (t < 0.5f) return u * u * ((kBackInOut + 1.0f) * u - kBackInOut) / 2.0f;
            u -= 2.0f;
            return (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f) / 2.0f;
        }
        case Ease::OutElastic:
            return std::pow(2.0f, -10.0f * t) * std::sin((10.0f * t - 0.75f) * (2.0f * kPi / 3.0f)) + 1.0f;
        case Ease::OutBounce:
            return Bounce(t);
        case Ease::Custom:
            return custom ? custom->Evaluate(t) : t;
    }
    return t;
}

std::optional<Ease> Parse(std::string_view name) {
    for (const Named& n : kNames)
        if (n.name == name) return n.ease;
    return std::nullopt;
}

std::string_view Name(Ease ease) {
    for (const Named& n : kNames)
        if (n.ease == ease) return n.name;
    return "Linear";
}

}  // namespace Engine::Easing
