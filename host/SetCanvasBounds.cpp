/*
 * Turns a pixel area into panel anchors, once at start, and forwards the button press to a
 * callback. With the option off or no screen size, the panel keeps the anchors it had.
 */
#include "host/SetCanvasBounds.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/platform/Input.h"
#include "engine/ui/RectTransform.h"
#include "host/HostGameLinks.h"

void SetCanvasBounds::Start() {
    ISafeAreaOption* option = Engine::FindService<ISafeAreaOption>();
    if (!option || !option->SafeAreaEnabled()) return;
    Engine::Input* input = scene().GetSystem<Engine::Input>();
    const glm::vec2 screen = input ? input->screenSize() : glm::vec2(0.0f);
    // A window that has no size yet has no area to fit.
    if (screen.x <= 0 || screen.y <= 0) return;
    ApplySafeArea({0.0f, 0.0f, screen.x, screen.y}, screen);
}

// Anchors are fractions of the screen: an area of {0, 100, 1000, 1800} on a 1000 x 2000 screen
// gives (0, 0.05) and (1, 0.95). The division needs a non-zero screen, which Start checks first.
void SetCanvasBounds::ApplySafeArea(const glm::vec4& area, glm::vec2 screen) {
    if (area == lastSafeArea) return;
    if (Engine::RectTransform* p = panel.Get())
        p->SetAnchors(glm::vec2(area.x, area.y) / screen, glm::vec2(area.x + area.z, area.y + area.w) / screen);
    lastSafeArea = area;
}

void SetCanvasBounds::onClick() {
    Engine::Log::Info("SetCanvasBounds: show more pressed");
    if (showMore)
        showMore();
    else
        Engine::Log::Info("SetCanvasBounds: no show-more page on this platform");
}
