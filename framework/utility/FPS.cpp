/*
 * Measures the frame rate and shows it in a small overlay window. Update adds up one rate per
 * frame, Sample turns the sum into an average, a text and a colour at each interval, and
 * LateUpdate draws the latest result. Dragging only changes startRect; the next draw moves the
 * window. The drawn values are remembered so that unchanged widgets are left alone.
 */
#include "framework/utility/FPS.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBuilder.h"

namespace Zentrova::Framework::Utility::Development {

namespace {

// Drags the counter's window by its whole area.
class FpsWindowDrag : public Engine::Component, public Engine::PointerHandler {
public:
    explicit FpsWindowDrag(FPS* owner) : owner_(owner) {}
    // Only these two pointer events are asked for.
    unsigned pointerEvents() const override { return Engine::kPointerBeginDrag | Engine::kPointerDrag; }
    void OnDrag(const Engine::PointerEvent& e) override {
        if (FPS* fps = owner_.Get()) fps->Drag(e.delta);
    }

private:
    // Weak, so a drag that arrives after the counter is gone does nothing.
    Engine::Weak<FPS> owner_;
};

}  // namespace

glm::vec4 FPS::ColorFor(float fps) {
    // Exactly 30 is green, while exactly 10 falls through to yellow.
    if (fps >= 30.0f) return {0.0f, 1.0f, 0.0f, 1.0f};
    if (fps > 10.0f) return {1.0f, 0.0f, 0.0f, 1.0f};
    return {1.0f, 0.92f, 0.016f, 1.0f};
}

std::string FPS::Format(float fps) const {
    // The clamp also bounds the length: the largest float has 39 digits before the point, so with
    // 10 decimals it still fits the 64 characters.
    const int decimals = std::clamp(nbDecimal, 0, 10);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, static_cast<double>(fps));
    return buffer;
}

void FPS::Drag(glm::vec2 delta) {
    if (!allowDrag) return;
    startRect.x += delta.x;
    startRect.y += delta.y;
}

void FPS::Start() {
    (void)StartRoutine(Sample());
}

void FPS::Update() {
    const float dt = time().deltaTime();
    if (dt > 0.0f) {
        // Scaled frame time divided out by the time scale gives the real rate: at scale 0.5 a 20
        // ms frame has dt 0.01, and 0.5 / 0.01 = 50.
        accum += time().timeScale() / dt;
    } else if (time().unscaledDeltaTime() > 0.0f) {
        accum += 1.0f / time().unscaledDeltaTime();  // time stopped: count real frames
    } else {
        // No time has passed on either clock, so the frame is not counted and nothing is divided
        // by zero.
        return;
    }
    ++frames;
}

// On real time, so the counter keeps counting while the game is paused.
Engine::Routine FPS::Sample() {
    for (;;) {
        // The lower bound keeps a zero or negative frequency from making this loop run without a
        // real wait.
        co_await Engine::WaitRealSeconds{std::max(frequency, 0.01f)};
        // With no frames counted the last text and colour stay, and the division by zero is
        // avoided.
        if (frames > 0) {
            const float fps = accum / static_cast<float>(frames);
            sFPS = Format(fps);
            color = ColorFor(fps);
        }
        accum = 0;
        frames = 0;
    }
}

void FPS::LateUpdate() {
    Draw();
}

void FPS::Draw() {
    // Built on the first draw, and again if the canvas no longer exists.
    if (!canvas_) {
        Engine::Canvas* canvas = Engine::UiBuilder::CreateCanvas(scene(), "FPS Overlay", 1000);
        canvas->transform().SetParent(&transform(), false);
        Engine::RectTransform* panel = Engine::UiBuilder::CreateElement(canvas->transform(), "Window");
        auto* image = panel->gameObject().AddComponent<Engine::Image>();
        image->SetColor({0.0f, 0.0f, 0.0f, 0.55f});
        image->SetCornerRadius(8.0f);
        // Anchored and pivoted at the top left, the corner startRect is measured from.
        panel->SetAnchors({0, 1}, {0, 1}).SetPivot({0, 1});
        panel->gameObject().AddComponent<FpsWindowDrag>(this);
        Engine::RectTransform* label = Engine::UiBuilder::CreateElement(panel->transform(), "Label");
        label->Stretch();
        auto* text = label->gameObject().AddComponent<Engine::Text>();
        text->SetAlignment(Engine::Alignment::MiddleCenter).SetWrap(false);
        canvas_ = canvas;
        window_ = image;
        style = text;
    }
    Engine::Canvas* canvas = canvas_.Get();
    Engine::Image* window = window_.Get();
    Engine::Text* text = style.Get();
    if (!canvas || !window || !text) return;

    // Window pixels to canvas units, redone only when the window or the screen moved.
    const glm::vec2 screen = canvas->screen().window;
    if (screen != drawnScreen_ || startRect.x != drawnRect_.x || startRect.y != drawnRect_.y ||
        startRect.width != drawnRect_.width || startRect.height != drawnRect_.height) {
        // On a canvas 1920 units wide in a 960 pixel window this is 2, so the default width of 75
        // pixels becomes 150 units. A screen without width falls back to 1.
        const float unitsPerPixel = screen.x > 0 ? canvas->size().x / screen.x : 1.0f;
        // startRect.y grows downwards and the anchored position upwards, hence the minus sign.
        window->rectTransform()
            ->SetAnchoredPosition({startRect.x * unitsPerPixel, -startRect.y * unitsPerPixel})
            .SetSizeDelta({startRect.width * unitsPerPixel, startRect.height * unitsPerPixel});
        text->SetFontSize(static_cast<float>(fontSize) * unitsPerPixel);
        drawnRect_ = startRect;
        drawnScreen_ = screen;
    }
    // With updateColor off the text is white, though Sample goes on setting color.
    const glm::vec4 shown = updateColor ? color : glm::vec4(1.0f);
    if (shown != drawnColor_) {
        text->SetColor(shown);
        drawnColor_ = shown;
    }
    if (sFPS != drawnText_) {
        text->SetText(sFPS + " FPS");
        drawnText_ = sFPS;
    }
}

}  // namespace Zentrova::Framework::Utility::Development
