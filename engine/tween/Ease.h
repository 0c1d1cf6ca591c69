#pragma once
#include <optional>
#include <string_view>

namespace Engine {

class Curve;

// The shape of a tween's progress. Every built-in ease maps 0 to 0 and 1 to 1;
// the Back and Elastic eases overshoot in between. Custom means the tween's own
// Engine::Curve, read over 0..1.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InBack,
    OutBack,
    InOutBack,
    OutElastic,
    OutBounce,
    Custom,
};

namespace Easing {
// Progress 0..1 (clamped) shaped by the ease. Custom without a curve is linear.
float Evaluate(Ease ease, float t, const Curve* custom = nullptr);
// "Linear", "InOutSine", ... as written in content; case-sensitive.
std::optional<Ease> Parse(std::string_view name);
std::string_view Name(Ease ease);
// All built-in eases (not Custom), for tables and content checks.
inline constexpr Ease kBuiltIn[] = {Ease::Linear,  Ease::InSine,    Ease::OutSine,   Ease::InOutSine,  Ease::InQuad,
                                    Ease::OutQuad, Ease::InOutQuad, Ease::InCubic,   Ease::OutCubic,   Ease::InOutCubic,
                                    Ease::InBack,  Ease::OutBack,   Ease::InOutBack, Ease::OutElastic, Ease::OutBounce};
}  // namespace Easing

}  // namespace Engine
