/*
 * Scrolls a content element behind a viewport by changing its anchored position. Drag events move
 * the content directly and note where the drag began; LateUpdate glides or springs it while no
 * drag is on, measures the speed during one, and reports movement to listeners. ComputeBounds
 * brings both rectangles into viewport space, and Offset turns them into the correction that
 * closes a gap at an edge. Velocity is shared state: a drag builds it up, the glide uses it up,
 * and a new press clears it.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

ScrollRect& ScrollRect::SetContent(RectTransform* content) {
    content_ = content;
    // LateUpdate then takes the new content's position as its baseline, so the swap itself is not
    // measured as movement.
    hasPrev_ = false;
    return *this;
}

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = viewport_.Get()) return v;
    return rectTransform();
}

ScrollRect& ScrollRect::SetViewport(RectTransform* viewport) {
    viewport_ = viewport;
    return *this;
}

ScrollRect& ScrollRect::SetDirections(bool horizontal, bool vertical) {
    horizontal_ = horizontal;
    vertical_ = vertical;
    return *this;
}

ScrollRect& ScrollRect::SetMovementType(Movement movement) {
    movement_ = movement;
    return *this;
}

ScrollRect& ScrollRect::SetElasticity(float seconds) {
    // NaN and infinity leave the old value; zero is allowed because SmoothDamp puts a floor under
    // its smoothing time.
    if (std::isfinite(seconds)) elasticity_ = std::max(0.0f, seconds);
    return *this;
}

ScrollRect& ScrollRect::SetInertia(bool on) {
    inertia_ = on;
    if (!on) velocity_ = glm::vec2(0.0f);
    return *this;
}

ScrollRect& ScrollRect::SetDecelerationRate(float rate) {
    if (std::isfinite(rate)) decelerationRate_ = std::clamp(rate, 0.0f, 1.0f);
    return *this;
}

// ---- maths ----

float ScrollRect::RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0.0f;
    // The pull grows ever more slowly and stays below viewSize: 100 units past the edge of a 500
    // unit view show as about 50. The sign follows the stretch.
    float pulled = (1.0f - 1.0f / (std::abs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize;
    return overStretch < 0 ? -pulled : pulled;
}

// One step of a critically damped spring. `velocity` is both input and output, so the caller has
// to carry it from frame to frame.
float ScrollRect::SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (dt <= 0) return current;
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0.0f;
    }
    return out;
}

float ScrollRect::Decelerate(float velocity, float rate, float dt) {
    // `rate` is the fraction of speed left after one second: at 0.25, a speed of 1000 is 500 after
    // half a second, however the time is split into frames.
    return velocity * std::pow(std::clamp(rate, 0.0f, 1.0f), std::max(dt, 0.0f));
}

float ScrollRect::GlideDistance(float velocity, float rate) {
    if (velocity == 0 || rate <= 0) return 0.0f;
    if (rate >= 1)
        return velocity > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    // v(t) = v0 * rate^t travels v0 / -ln(rate) before it dies away.
    return -velocity / std::log(rate);
}

// Picks the page nearest to where a glide would end and returns its index, or -1 without pages. On
// a tie the lower index wins.
int ScrollRect::NearestPage(std::span<const float> pages, float position, float velocity, float rate,
                            int maxPagesPerFling) {
    if (pages.empty()) return -1;
    auto nearest = [&](float x) {
        if (!std::isfinite(x)) {
            // Gliding for ever: the end the glide heads to.
            auto it =
                x > 0 ? std::max_element(pages.begin(), pages.end()) : std::min_element(pages.begin(), pages.end());
            return static_cast<int>(it - pages.begin());
        }
        int best = 0;
        for (int i = 1; i < static_cast<int>(pages.size()); ++i)
            if (std::abs(pages[i] - x) < std::abs(pages[best] - x)) best = i;
        return best;
    };
    int here = nearest(position);
    int target = nearest(position + GlideDistance(velocity, rate));
    // Limits the fling in index steps from the nearest page, so `pages` should be in order along
    // the axis. From page 0 a glide to page 3 with a limit of 1 ends on page 1. The result stays
    // between two valid indices; a negative limit means none.
    if (maxPagesPerFling >= 0) target = std::clamp(target, here - maxPagesPerFling, here + maxPagesPerFling);
    return target;
}

// ---- bounds ----

bool ScrollRect::ComputeBounds(Bounds& b) const {
    RectTransform* c = content_.Get();
    RectTransform* v = viewport();
    if (!c || !v) return false;
    b.view = v->rect();
    UiRect cr = c->rect();
    // Through canvas space into the viewport's own space, so scale or rotation on either element
    // is included.
    glm::mat3 toView = glm::inverse(v->localToCanvas()) * c->localToCanvas();
    glm::vec2 corners[4] = {cr.min, {cr.max.x, cr.min.y}, cr.max, {cr.min.x, cr.max.y}};
    b.content = UiRect{glm::vec2(1e30f), glm::vec2(-1e30f)};
    for (auto& p : corners) {
        glm::vec2 q(toView * glm::vec3(p, 1.0f));
        b.content.min = glm::min(b.content.min, q);
        b.content.max = glm::max(b.content.max, q);
    }
    // Content smaller than the view behaves as if it filled it, placed by its pivot.
    glm::vec2 excess = b.view.size() - b.content.size();
    glm::vec2 pivot = c->pivot();
    for (int axis = 0; axis < 2; ++axis)
        if (excess[axis] > 0) {
            // With a view of 100, content of 60 and pivot 1 the excess is 40: min drops by 40 and
            // max stays, so the content rests against the upper edge.
            b.content.min[axis] -= excess[axis] * pivot[axis];
            b.content.max[axis] += excess[axis] * (1.0f - pivot[axis]);
        }
    return std::isfinite(b.content.min.x) && std::isfinite(b.content.max.y);
}

// What to add to the position, after a move by `delta`, so the content covers the view again. Zero
// on an axis that is not scrolled or has no gap; the small tolerance keeps rounding errors from
// starting a spring.
glm::vec2 ScrollRect::Offset(const Bounds& b, glm::vec2 delta) const {
    glm::vec2 off(0.0f);
    if (movement_ == Movement::Unrestricted) return off;
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == 0 ? !horizontal_ : !vertical_) continue;
        float mn = b.content.min[axis] + delta[axis];
        float mx = b.content.max[axis] + delta[axis];
        if (mn > b.view.min[axis] + 0.001f)
            off[axis] = b.view.min[axis] - mn;
        else if (mx < b.view.max[axis] - 0.001f)
            off[axis] = b.view.max[axis] - mx;
    }
    return off;
}

bool ScrollRect::PointerInView(const PointerEvent& e, glm::vec2& local) const {
    RectTransform* v = viewport();
    // True means the point could be converted, not that it lies inside the view, so a drag carries
    // on beyond the edge.
    return v && v->ScreenToLocal(e.position, local);
}

// ---- pointer ----

void ScrollRect::OnInitializeDrag(const PointerEvent&) {
    // A touch catches a glide.
    velocity_ = glm::vec2(0.0f);
}

void ScrollRect::OnBeginDrag(const PointerEvent& e) {
    RectTransform* c = content_.Get();
    glm::vec2 local;
    // From where the finger went down, so the content does not lag the drag threshold behind it.
    PointerEvent atPress = e;
    atPress.position = e.pressPosition;
    if (!c || !PointerInView(atPress, local)) return;
    dragging_ = true;
    pointerStart_ = local;
    contentStart_ = c->anchoredPosition();
}

void ScrollRect::OnDrag(const PointerEvent& e) {
    RectTransform* c = content_.Get();
    glm::vec2 local;
    if (!dragging_ || !c || !PointerInView(e, local)) return;
    glm::vec2 current = c->anchoredPosition();
    // Measured from the start of the drag rather than added up per event, so rubber-band damping
    // does not build up.
    glm::vec2 pos = contentStart_ + (local - pointerStart_);
    if (!horizontal_) pos.x = current.x;
    if (!vertical_) pos.y = current.y;
    Bounds b;
    if (ComputeBounds(b)) {
        // The bounds describe the content before this move, hence the difference as delta.
        glm::vec2 off = Offset(b, pos - current);
        pos += off;
        // `pos` now sits exactly at the edge; subtracting the damped pull lets it go past by less
        // than the finger did.
        if (movement_ == Movement::Elastic)
            for (int axis = 0; axis < 2; ++axis)
                if (off[axis] != 0) pos[axis] -= RubberDelta(off[axis], b.view.size()[axis]);
    }
    c->SetAnchoredPosition(pos);
}

void ScrollRect::OnEndDrag(const PointerEvent&) {
    dragging_ = false;
}

void ScrollRect::OnUiDisable() {
    // Without this, enabling the component again would resume an old drag or glide.
    dragging_ = false;
    velocity_ = glm::vec2(0.0f);
    hasPrev_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content_.Get();
    if (!c) return;
    const float dt = time().unscaledDeltaTime();
    // The measured speed divides by dt, so a frame without time is skipped.
    if (dt <= 0) return;
    Bounds b;
    if (!ComputeBounds(b)) return;
    glm::vec2 pos = c->anchoredPosition();
    if (!hasPrev_) {
        prevPosition_ = pos;
        hasPrev_ = true;
    }
    glm::vec2 off = Offset(b, glm::vec2(0.0f));
    if (!dragging_ && (off != glm::vec2(0.0f) || velocity_ != glm::vec2(0.0f))) {
        for (int axis = 0; axis < 2; ++axis) {
            if (axis == 0 ? !horizontal_ : !vertical_) {
                velocity_[axis] = 0;
                continue;
            }
            if (movement_ == Movement::Elastic && off[axis] != 0) {
                float speed = velocity_[axis];
                pos[axis] = SmoothDamp(pos[axis], pos[axis] + off[axis], speed, elasticity_, dt);
                // Speeds below one unit per second are cut to zero, or the motion would creep on
                // for a long time.
                velocity_[axis] = std::abs(speed) < 1.0f ? 0.0f : speed;
            } else if (inertia_) {
                // The exact distance of the decaying glide over this frame, so a fling
                // travels as far at 30 frames a second as at 144.
                float v0 = velocity_[axis];
                float v1 = Decelerate(v0, decelerationRate_, dt);
                bool decays = decelerationRate_ > 0 && decelerationRate_ < 1;
                // At 1000 units per second, rate 0.25 and half a second this travels about 361
                // units. Rates of 0 and 1 have no usable logarithm and take the plain step.
                pos[axis] += decays ? (v1 - v0) / std::log(decelerationRate_) : v0 * dt;
                velocity_[axis] = std::abs(v1) < 1.0f ? 0.0f : v1;
            } else {
                velocity_[axis] = 0;
            }
        }
        // Uses the bounds from before the step, so the distance moved this frame is passed as
        // delta.
        if (movement_ == Movement::Clamped) pos += Offset(b, pos - c->anchoredPosition());
        c->SetAnchoredPosition(pos);
    }
    if (dragging_ && inertia_) {
        glm::vec2 measured = (pos - prevPosition_) / dt;
        // Blends towards the measured speed to even out jittery pointer events: about a sixth of
        // the way at 60 frames a second, all of it once a frame lasts 0.1 seconds.
        velocity_ += (measured - velocity_) * std::min(dt * 10.0f, 1.0f);
    }
    // Compares positions rather than causes, so drags, glides and SetContentPosition are all
    // reported, at most once per frame. It must follow the speed measurement, which needs the old
    // prevPosition_.
    if (pos != prevPosition_) {
        prevPosition_ = pos;
        onValueChanged.Invoke(normalizedPosition());
    }
}

// ---- positions ----

glm::vec2 ScrollRect::contentPosition() const {
    RectTransform* c = content_.Get();
    return c ? c->anchoredPosition() : glm::vec2(0.0f);
}

void ScrollRect::SetContentPosition(glm::vec2 position) {
    if (RectTransform* c = content_.Get()) c->SetAnchoredPosition(position);
}

glm::vec2 ScrollRect::normalizedPosition() const {
    Bounds b;
    glm::vec2 n(0.0f);
    if (!ComputeBounds(b)) return n;
    for (int axis = 0; axis < 2; ++axis) {
        // The scrollable length: content of 1000 in a view of 400 hides 600, and with 150 of it
        // below the view's lower edge the result is 0.25. So 0 is the left or bottom end and 1 the
        // right or top.
        float hidden = b.content.size()[axis] - b.view.size()[axis];
        if (hidden <= 0.001f)
            n[axis] = b.view.min[axis] > b.content.min[axis] + 0.001f ? 1.0f : 0.0f;
        else
            n[axis] = (b.view.min[axis] - b.content.min[axis]) / hidden;
    }
    return n;
}

void ScrollRect::SetNormalizedPosition(glm::vec2 p) {
    RectTransform* c = content_.Get();
    Bounds b;
    if (!c || !ComputeBounds(b)) return;
    glm::vec2 pos = c->anchoredPosition();
    for (int axis = 0; axis < 2; ++axis) {
        // A NaN or infinite component leaves its axis where it is.
        if (!std::isfinite(p[axis])) continue;
        float hidden = b.content.size()[axis] - b.view.size()[axis];
        // The inverse of normalizedPosition: finds where the content's lower edge belongs, then
        // moves by the difference. Values outside 0 to 1 are not clamped and scroll past the end.
        float wantMin = b.view.min[axis] - p[axis] * hidden;
        pos[axis] += wantMin - b.content.min[axis];
    }
    c->SetAnchoredPosition(pos);
}

}  // namespace Engine
