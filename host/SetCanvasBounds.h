#pragma once
#include <functional>
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class RectTransform;
}

// Fits a panel to the safe area when the game's safe-area option is on. The area used is
// the whole screen. Its button asks the host for the show-more page.
class SetCanvasBounds : public Engine::Component {
public:
    Engine::Weak<Engine::RectTransform> canvas;
    Engine::Weak<Engine::RectTransform> panel;
    // x, y, width, height in pixels; all 0 until an area was applied.
    glm::vec4 lastSafeArea{0.0f};
    // Opens the host's show-more page (the ads bridge's); none: the press is only logged.
    std::function<void()> showMore;

    void onClick();

protected:
    void Start() override;

private:
    void ApplySafeArea(const glm::vec4& area, glm::vec2 screen);
};
