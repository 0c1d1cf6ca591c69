#pragma once
#include <glm/glm.hpp>
#include <span>

#include "engine/core/Object.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"  // callers nearly always place the element too
#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiEvent.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

class RectTransform;

// A scroll view: the content moves inside the viewport when dragged, keeps
// gliding after a fling (inertia) and, when elastic, springs back when pulled
// past its ends. Motion runs on real time so menus scroll while paused.
//
// The maths is exposed as static functions so screens can reuse it (snapping
// pagers and carousels) and tests can check it.
class ScrollRect : public UiBehaviour, public PointerHandler {
public:
    enum class Movement { Unrestricted, Elastic, Clamped };

    ScrollEvent onValueChanged;  // normalized position

    RectTransform* content() const { return content_.Get(); }
    ScrollRect& SetContent(RectTransform* content);
    // Defaults to this element's own RectTransform.
    RectTransform* viewport() const;
    ScrollRect& SetViewport(RectTransform* viewport);

    bool horizontal() const { return horizontal_; }
    bool vertical() const { return vertical_; }
    ScrollRect& SetDirections(bool horizontal, bool vertical);
    Movement movementType() const { return movement_; }
    ScrollRect& SetMovementType(Movement movement);
    float elasticity() const { return elasticity_; }  // seconds to spring back, roughly
    ScrollRect& SetElasticity(float seconds);
    bool inertia() const { return inertia_; }
    ScrollRect& SetInertia(bool on);
    // Share of the velocity left after one second of gliding.
    float decelerationRate() const { return decelerationRate_; }
    ScrollRect& SetDecelerationRate(float rate);

    // Canvas units per second, in the content's parent space.
    glm::vec2 velocity() const { return velocity_; }
    void SetVelocity(glm::vec2 velocity) { velocity_ = velocity; }
    void StopMovement() { velocity_ = glm::vec2(0.0f); }
    bool dragging() const { return dragging_; }

    // 0..1 per axis: 0 shows the content's left / bottom end.
    glm::vec2 normalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 position);
    // The content's anchored position.
    glm::vec2 contentPosition() const;
    void SetContentPosition(glm::vec2 position);

    unsigned pointerEvents() const override {
        return kPointerInitializeDrag | kPointerBeginDrag | kPointerDrag | kPointerEndDrag;
    }
    void OnInitializeDrag(const PointerEvent& e) override;
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;
    void OnEndDrag(const PointerEvent& e) override;

    // How far content pulled `overStretch` past its end moves: less and less
    // the further it is pulled, never more than the view size.
    static float RubberDelta(float overStretch, float viewSize);
    // Critically damped spring toward `target`, as camera smoothing does.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt);
    // Velocity after gliding for dt seconds.
    static float Decelerate(float velocity, float decelerationRate, float dt);
    // How far a glide starting at `velocity` travels before it stops.
    static float GlideDistance(float velocity, float decelerationRate);
    // Index of the page whose position is nearest to where a glide from
    // `position` at `velocity` would come to rest (first of equals); with
    // maxPagesPerFling >= 0 it moves at most that many pages from the page
    // nearest `position`. -1 without pages.
    static int NearestPage(std::span<const float> pagePositions, float position, float velocity = 0.0f,
                           float decelerationRate = 0.135f, int maxPagesPerFling = -1);

protected:
    void LateUpdate() override;
    void OnUiDisable() override;

private:
    struct Bounds {
        UiRect view, content;
    };
    bool ComputeBounds(Bounds& b) const;
    glm::vec2 Offset(const Bounds& b, glm::vec2 delta) const;
    bool PointerInView(const PointerEvent& e, glm::vec2& local) const;

    Weak<RectTransform> content_;
    Weak<RectTransform> viewport_;
    bool horizontal_ = true, vertical_ = true;
    Movement movement_ = Movement::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    glm::vec2 velocity_{0.0f};
    bool dragging_ = false;
    glm::vec2 pointerStart_{0.0f};
    glm::vec2 contentStart_{0.0f};
    glm::vec2 prevPosition_{0.0f};
    bool hasPrev_ = false;
};

}  // namespace Engine
