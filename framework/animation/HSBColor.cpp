/*
 * Converts between RGB and hue, saturation and brightness, passing alpha through unchanged.
 * FromColor derives the hue from whichever channel is largest. ToColor wraps the hue, uses it to
 * pick a sixth of the circle, and rebuilds the channels from a high, a low and one in-between
 * value.
 */
#include "framework/animation/HSBColor.h"

#include <algorithm>
#include <cmath>

namespace Zentrova::Framework::Utility {

HSBColor HSBColor::FromColor(const glm::vec4& color) {
    const float r = color.r, g = color.g, bl = color.b;
    const float high = std::max({r, g, bl});
    const float low = std::min({r, g, bl});
    HSBColor out(0.0f, 0.0f, high, color.a);
    // Black has no hue or saturation, and returning here keeps the division by high below from
    // dividing by zero.
    if (high <= 0.0f) return HSBColor(0.0f, 0.0f, 0.0f, color.a);
    const float range = high - low;
    out.s = range / high;
    if (range <= 0.0f) return out;

    float degrees;
    if (r == high)
        degrees = (g - bl) / range * 60.0f;
    else if (g == high)
        degrees = (bl - r) / range * 60.0f + 120.0f;
    else
        degrees = (r - g) / range * 60.0f + 240.0f;
    // For (1, 0, 0.5) the red branch gives -30 degrees, which becomes 330 and a hue of about
    // 0.917.
    if (degrees < 0.0f) degrees += 360.0f;
    out.h = degrees / 360.0f;
    return out;
}

glm::vec4 HSBColor::ToColor(const HSBColor& hsb) {
    const float brightness = hsb.b;
    if (hsb.s == 0.0f) {
        const float v = std::clamp(brightness, 0.0f, 1.0f);
        return {v, v, v, hsb.a};
    }
    // A hue of -0.25 wraps to 0.75; NaN or infinity counts as 0. A tiny negative hue can round to
    // exactly 1.0 here, which is why the sextant is capped at 5.
    float hue = std::isfinite(hsb.h) ? hsb.h - std::floor(hsb.h) : 0.0f;
    const float degrees = hue * 360.0f;
    const float high = brightness;
    const float span = brightness * hsb.s;
    const float low = high - span;
    // Position within the current sixth of the circle, rising or falling.
    const int sextant = std::min(static_cast<int>(degrees / 60.0f), 5);
    const float within = (degrees - 60.0f * static_cast<float>(sextant)) / 60.0f;
    const float rising = low + span * within;
    const float falling = high - span * within;
    float r = 0, g = 0, b = 0;
    switch (sextant) {
        case 0:
            r = high, g = rising, b = low;
            break;
        case 1:
            r = falling, g = high, b = low;
            break;
        case 2:
            r = low, g = high, b = rising;
            break;
        case 3:
            r = low, g = falling, b = high;
            break;
        case 4:
            r = rising, g = low, b = high;
            break;
        default:
            r = high, g = low, b = falling;
            break;
    }
    return {std::clamp(r, 0.0f, 1.0f), std::clamp(g, 0.0f, 1.0f), std::clamp(b, 0.0f, 1.0f), hsb.a};
}

}  // namespace Zentrova::Framework::Utility
