#pragma once
#include <glm/glm.hpp>

namespace Zentrova::Framework::Utility {

// A colour as hue, saturation and brightness, each 0..1; h is the fraction of the
// colour circle (0 red, 1/3 green, 2/3 blue).
struct HSBColor {
    float h = 0;
    float s = 0;
    float b = 0;
    float a = 1;

    HSBColor() = default;
    HSBColor(float hue, float saturation, float brightness, float alpha = 1.0f)
        : h(hue), s(saturation), b(brightness), a(alpha) {}

    static HSBColor FromColor(const glm::vec4& color);
    // Hues outside 0..1 wrap round the circle, so a curve that overshoots keeps
    // cycling instead of turning black; channels are clamped to 0..1, alpha is kept.
    static glm::vec4 ToColor(const HSBColor& hsb);
    glm::vec4 ToColor() const { return ToColor(*this); }
};

}  // namespace Zentrova::Framework::Utility
