#pragma once
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/SceneSystem.h"
#include "engine/ui/Canvas.h"

namespace Engine {

class RenderSystem;
class Scene;
class UiRenderer;

// The interface of a scene: keeps its root canvases in drawing order, brings
// them up to date before they are drawn or hit by the pointer, and draws them
// after the scene through the renderer's overlay pass when a GL context
// exists. Headless, layout, geometry and ray casts work the same and no GL
// call is made.
//
// Canvases add it themselves (UiSystem::Of); the screen size comes from
// Engine::Input when the scene has one, else from SetScreen.
class UiSystem : public SceneSystem {
public:
    explicit UiSystem(Scene& scene);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The scene's interface system; adds one when the scene has none yet.
    static UiSystem& Of(Scene& scene);

    // Window and drawable size (Input's, or the override) and the safe area.
    UiScreen screen() const;
    // Fixes the screen (tests, tools, benchmarks); nullopt follows Input again.
    void SetScreen(std::optional<UiScreen> screen);
    // Safe area in window pixels, origin top left; by default the whole window.
    void SetSafeArea(std::optional<UiRect> windowPixels);

    // Root canvases, back to front.
    const std::vector<Canvas*>& canvases() const { return canvases_; }
    // Lays out every canvas (and builds its geometry when asked).
    void Refresh(bool geometry = true);

    // Every text of the scene is drawn this many times its authored size (a player's
    // larger text); 0.5..2, 1 by default.
    float textScale() const { return textScale_; }
    void SetTextScale(float scale);

    // Draw calls the last drawn frame took (0 headless).
    int drawCalls() const { return drawCalls_; }

    // Registers the interface's tweenable properties with the tween system:
    // "anchoredPosition", "sizeDelta" (RectTransform), "color" (Graphic),
    // "alpha" (CanvasGroup, else Graphic), "fillAmount" (Image), "value"
    // (Slider). Done once per process; the constructor calls it.
    static void RegisterTweenProperties();

    void OnRender() override;
    void OnSceneTeardown() override;

    // Canvases call these when they are enabled and disabled.
    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    void SortCanvases();

private:
    void Draw(int drawableWidth, int drawableHeight);

    Scene& scene_;
    float textScale_ = 1.0f;
    std::vector<Canvas*> canvases_;
    std::vector<Canvas*> registration_;  // first registration order, for ties
    std::optional<UiScreen> screenOverride_;
    std::optional<UiRect> safeAreaPixels_;
    glm::vec2 lastDrawable_{0.0f};
    std::unique_ptr<UiRenderer> renderer_;
    RenderSystem* overlayOwner_ = nullptr;
    int overlayId_ = 0;
    int drawCalls_ = 0;
    int releaseListener_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace Engine
