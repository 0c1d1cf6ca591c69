/*
 * Keeps the canvases of a scene sorted, lays them out and draws them over the scene. OnRender
 * hooks Draw into the render system and brings the canvases up to date. Draw then gets the real
 * framebuffer size, records it, lays out again and hands the same list to the renderer. Layout
 * takes its sizes from screen(), which merges the override, the input, the recorded framebuffer
 * and the safe area. The list holds plain pointers that are not owned here, so a canvas must
 * unregister before it is destroyed.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiRenderer.h"

namespace Engine {

// The listener drops the renderer when graphics are released; Draw builds a new one the next time
// it runs with graphics available.
UiSystem::UiSystem(Scene& scene) : scene_(scene), alive_(std::make_shared<bool>(true)) {
    RegisterTweenProperties();
    releaseListener_ = Graphics::AddReleaseListener([this] { renderer_.reset(); });
}

UiSystem::~UiSystem() {
    // Goes first: the overlay pass holds a weak handle to this flag, so a pass that outlives the
    // system returns before it touches it.
    alive_.reset();
    // The listener captures this, so it must not stay registered past this point. An id of 0 means
    // there is none.
    if (releaseListener_) Graphics::RemoveReleaseListener(releaseListener_);
    renderer_.reset();
}

UiSystem& UiSystem::Of(Scene& scene) {
    if (UiSystem* s = scene.GetSystem<UiSystem>()) return *s;
    return *scene.AddSystem<UiSystem>(scene);
}

UiScreen UiSystem::screen() const {
    UiScreen s;
    if (screenOverride_) {
        s = *screenOverride_;
    } else if (const Input* in = scene_.GetSystem<Input>()) {
        // A size with a zero or negative side is passed over, and s keeps its default.
        if (in->screenSize().x > 0 && in->screenSize().y > 0) s.window = in->screenSize();
        if (in->drawableSize().x > 0 && in->drawableSize().y > 0) s.drawable = in->drawableSize();
    }
    // While drawing, the framebuffer the renderer hands over is the truth.
    if (lastDrawable_.x > 0 && lastDrawable_.y > 0) s.drawable = lastDrawable_;
    // Turns window pixels with y down into fractions with y up, so top and bottom trade places. In
    // a 1000 by 2000 window, (0, 100) to (1000, 1900) becomes (0, 0.05) to (1, 0.95).
    if (safeAreaPixels_ && s.window.x > 0 && s.window.y > 0) {
        const UiRect& p = *safeAreaPixels_;
        UiRect n{{p.min.x / s.window.x, 1.0f - p.max.y / s.window.y},
                 {p.max.x / s.window.x, 1.0f - p.min.y / s.window.y}};
        n.min = glm::clamp(n.min, glm::vec2(0.0f), glm::vec2(1.0f));
        // Clamped against the min already clamped above, so an area wholly outside the window
        // collapses to zero size instead of turning inside out.
        n.max = glm::clamp(n.max, n.min, glm::vec2(1.0f));
        s.safeArea = n;
    }
    return s;
}

void UiSystem::SetScreen(std::optional<UiScreen> screen) {
    screenOverride_ = screen;
    // Forgets the last framebuffer, which would otherwise replace the drawable size of the new
    // screen; the next Draw records it again.
    lastDrawable_ = glm::vec2(0.0f);
}

void UiSystem::SetSafeArea(std::optional<UiRect> windowPixels) {
    safeAreaPixels_ = windowPixels;
}

// A canvas registered twice keeps one entry, but the sort runs either way and picks up a changed
// sorting order.
void UiSystem::Register(Canvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
    SortCanvases();
}

void UiSystem::Unregister(Canvas* canvas) {
    std::erase(canvases_, canvas);
}

void UiSystem::SortCanvases() {
    // Stable: equal orders keep the order the canvases came in.
    std::stable_sort(canvases_.begin(), canvases_.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortingOrder() < b->sortingOrder(); });
}

void UiSystem::SetTextScale(float scale) {
    // Tested first because clamp would let NaN through. NaN and infinity give 1, while 5 gives 2
    // and 0.1 gives 0.5.
    textScale_ = std::isfinite(scale) ? std::clamp(scale, 0.5f, 2.0f) : 1.0f;
}

void UiSystem::Refresh(bool geometry) {
    // Read once, so the whole pass uses the same screen even if a callback changes it.
    const UiScreen s = screen();
    // By index: an update may enable or disable canvases through a control's callbacks.
    for (size_t i = 0; i < canvases_.size(); ++i) {
        Canvas* c = canvases_[i];
        if (c->isRootCanvas()) c->Update(s, true, geometry);
    }
}

void UiSystem::OnRender() {
    RenderSystem* render = scene_.GetSystem<RenderSystem>();
    // The owner check adds the pass once per render system, not once per frame.
    if (render && render != overlayOwner_ && render->graphicsEnabled()) {
        std::weak_ptr<bool> alive = alive_;
        overlayId_ = render->AddOverlayPass([alive, this](int w, int h) {
            if (alive.lock()) Draw(w, h);
        });
        overlayOwner_ = render;
    }
    // Runs with or without a render system, which keeps layout and geometry current when nothing
    // is drawn.
    Refresh(true);
}

void UiSystem::Draw(int w, int h) {
    if (!Graphics::Available() || w <= 0 || h <= 0) return;
    // Must come before Refresh, which reads it through screen() to lay out for the framebuffer
    // about to be drawn.
    lastDrawable_ = glm::vec2(static_cast<float>(w), static_cast<float>(h));
    Refresh(true);
    if (!renderer_) renderer_ = std::make_unique<UiRenderer>();
    drawCalls_ = renderer_->Draw(canvases_, w, h);
}

void UiSystem::OnSceneTeardown() {
    // Takes the pass out through the stored id, then forgets the owner, so a later OnRender would
    // hook in afresh.
    if (overlayOwner_) overlayOwner_->RemoveOverlayPass(overlayId_);
    overlayOwner_ = nullptr;
    canvases_.clear();
}

void UiSystem::RegisterTweenProperties() {
    // The flag is shared by every scene's system, so later constructors return at once. It is a
    // plain bool without a lock.
    static bool done = false;
    if (done) return;
    done = true;

    // Each binder below looks for its component and returns false when the object has none. Values
    // travel in a vec4 of which the first `components` entries count: a position of (12, -40) is
    // read as (12, -40, 0, 0).
    TweenSystem::RegisterProperty("anchoredPosition", 2, [](GameObject& o, TweenAccessor& a) {
        auto* rt = o.GetComponent<RectTransform>();
        if (!rt) return false;
        // The accessors keep a weak handle because a tween may outlast the component; after that,
        // reads give zeros and writes do nothing.
        Weak<RectTransform> w(rt);
        a.get = [w] { return w ? glm::vec4(w->anchoredPosition(), 0.0f, 0.0f) : glm::vec4(0.0f); };
        a.set = [w](const glm::vec4& v) {
            if (w) w->SetAnchoredPosition({v.x, v.y});
        };
        a.components = 2;
        a.link = rt;
        return true;
    });
    TweenSystem::RegisterProperty("sizeDelta", 2, [](GameObject& o, TweenAccessor& a) {
        auto* rt = o.GetComponent<RectTransform>();
        if (!rt) return false;
        Weak<RectTransform> w(rt);
        a.get = [w] { return w ? glm::vec4(w->sizeDelta(), 0.0f, 0.0f) : glm::vec4(0.0f); };
        a.set = [w](const glm::vec4& v) {
            if (w) w->SetSizeDelta({v.x, v.y});
        };
        a.components = 2;
        a.link = rt;
        return true;
    });
    TweenSystem::RegisterProperty("color", 4, [](GameObject& o, TweenAccessor& a) {
        auto* g = o.GetComponent<Graphic>();
        if (!g) return false;
        Weak<Graphic> w(g);
        a.get = [w] { return w ? w->color() : glm::vec4(0.0f); };
        a.set = [w](const glm::vec4& v) {
            if (w) w->SetColor(v);
        };
        a.components = 4;
        a.link = g;
        return true;
    });
    // With both components on one object the group wins, and the graphic's own alpha is left
    // alone.
    TweenSystem::RegisterProperty("alpha", 1, [](GameObject& o, TweenAccessor& a) {
        // A group fades a whole panel; a lone graphic fades itself.
        if (auto* cg = o.GetComponent<CanvasGroup>()) {
            Weak<CanvasGroup> w(cg);
            a.get = [w] { return glm::vec4(w ? w->alpha() : 0.0f); };
            a.set = [w](const glm::vec4& v) {
                if (w) w->SetAlpha(v.x);
            };
            a.link = cg;
        } else if (auto* g = o.GetComponent<Graphic>()) {
            Weak<Graphic> w(g);
            a.get = [w] { return glm::vec4(w ? w->alpha() : 0.0f); };
            a.set = [w](const glm::vec4& v) {
                if (w) w->SetAlpha(v.x);
            };
            a.link = g;
        } else {
            return false;
        }
        a.components = 1;
        return true;
    });
    TweenSystem::RegisterProperty("fillAmount", 1, [](GameObject& o, TweenAccessor& a) {
        auto* img = o.GetComponent<Image>();
        if (!img) return false;
        Weak<Image> w(img);
        a.get = [w] { return glm::vec4(w ? w->fillAmount() : 0.0f); };
        a.set = [w](const glm::vec4& v) {
            if (w) w->SetFillAmount(v.x);
        };
        a.components = 1;
        a.link = img;
        return true;
    });
    TweenSystem::RegisterProperty("value", 1, [](GameObject& o, TweenAccessor& a) {
        auto* s = o.GetComponent<Slider>();
        if (!s) return false;
        Weak<Slider> w(s);
        a.get = [w] { return glm::vec4(w ? w->value() : 0.0f); };
        a.set = [w](const glm::vec4& v) {
            if (w) w->SetValue(v.x);
        };
        a.components = 1;
        a.link = s;
        return true;
    });
}

}  // namespace Engine
