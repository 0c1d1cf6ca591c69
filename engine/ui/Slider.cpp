/*
 * Keeps a number inside a range and mirrors it in the anchors or fill amount of a fill and in the
 * anchors of a handle. Changes from code and from the pointer meet in Set, which rejects, clamps,
 * stores, redraws and then notifies, in that order. The pointer path turns a screen position into
 * a fraction of the track and enters through SetNormalizedValue. Setters that alter the range or
 * direction also redraw on their own, since the same value can then belong in another place.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

Slider& Slider::SetRange(float min, float max) {
    if (!std::isfinite(min) || !std::isfinite(max)) {
        Log::Warning("Slider: ignoring a range that is not a number on \"" + gameObject().name() + "\"");
        return *this;
    }
    min_ = wholeNumbers_ ? std::round(min) : min;
    max_ = wholeNumbers_ ? std::round(max) : max;
    Set(value_, true);
    // Set returns early when the value is unchanged, yet its fraction may have moved: 5 is 0.5 of
    // 0..10 but 0.25 of 0..20.
    UpdateVisuals();
    return *this;
}

Slider& Slider::SetWholeNumbers(bool whole) {
    wholeNumbers_ = whole;
    // The ends are rounded as well, otherwise a value clamped to a maximum of 9.6 would round to
    // 10 and leave the range.
    if (whole) {
        min_ = std::round(min_);
        max_ = std::round(max_);
    }
    Set(value_, true);
    UpdateVisuals();
    return *this;
}

Slider& Slider::SetDirection(Direction direction) {
    direction_ = direction;
    UpdateVisuals();
    return *this;
}

// The ends may be given in reverse. With a range of 10..0 the clamp runs from 0 to 10, and
// normalizedValue gives (8 - 10) / (0 - 10) = 0.2 for the value 8.
float Slider::ClampValue(float v) const {
    float lo = std::min(min_, max_), hi = std::max(min_, max_);
    v = std::clamp(v, lo, hi);
    return wholeNumbers_ ? std::round(v) : v;
}

void Slider::SetValue(float v) {
    Set(v, true);
}

void Slider::SetValueWithoutNotify(float v) {
    Set(v, false);
}

void Slider::Set(float v, bool notify) {
    if (!std::isfinite(v)) {
        Log::Warning("Slider: ignoring a value that is not a number on \"" + gameObject().name() + "\"");
        return;
    }
    v = ClampValue(v);
    // Compared after clamping and rounding, so a whole-number drag from 3.2 to 3.4 stays at 3 and
    // raises no event.
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    // Invoked last, so listeners find the new value stored and the visuals up to date.
    if (notify) onValueChanged.Invoke(value_);
}

float Slider::normalizedValue() const {
    // A range without width would divide by zero; it counts as sitting at the minimum.
    if (std::abs(max_ - min_) < 1e-6f) return 0.0f;
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
    if (!std::isfinite(n)) return;
    SetValue(min_ + (max_ - min_) * std::clamp(n, 0.0f, 1.0f));
}

Slider& Slider::SetFillRect(RectTransform* fill) {
    fill_ = fill;
    UpdateVisuals();
    return *this;
}

Slider& Slider::SetHandleRect(RectTransform* handle) {
    handle_ = handle;
    UpdateVisuals();
    return *this;
}

void Slider::OnUiEnable() {
    Selectable::OnUiEnable();
    UpdateVisuals();
}

void Slider::UpdateVisuals() {
    const int axis = (direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft) ? 0 : 1;
    const bool reverse = direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom;
    const float n = normalizedValue();
    if (RectTransform* fill = fill_.Get()) {
        Image* image = fill->GetComponent<Image>();
        // A filled image keeps its anchors and receives just the fraction; direction_ plays no
        // part in that case.
        if (image && image->fillMethod() != FillMethod::None) {
            image->SetFillAmount(n);
        } else {
            glm::vec2 aMin = fill->anchorMin(), aMax = fill->anchorMax();
            // At n = 0.3 the fill spans 0 to 0.3, or 0.7 to 1 when reversed. The anchors on the
            // other axis keep their values.
            aMin[axis] = reverse ? 1.0f - n : 0.0f;
            aMax[axis] = reverse ? 1.0f : n;
            fill->SetAnchors(aMin, aMax);
        }
    }
    if (RectTransform* handle = handle_.Get()) {
        glm::vec2 aMin = handle->anchorMin(), aMax = handle->anchorMax();
        aMin[axis] = aMax[axis] = reverse ? 1.0f - n : n;
        handle->SetAnchors(aMin, aMax);
    }
}

void Slider::FollowPointer(const PointerEvent& e) {
    // Drags do not pass through OnPointerDown, so a control switched off in mid-drag has to be
    // caught here.
    if (!IsInteractable()) return;
    // The track is the area the fill or handle moves in, else the slider itself.
    RectTransform* track = nullptr;
    // Anchors are fractions of the parent's rectangle, so measuring the pointer in that same
    // rectangle keeps the handle under it.
    if (RectTransform* h = handle_.Get()) track = h->parentRect();
    if (!track)
        if (RectTransform* f = fill_.Get()) track = f->parentRect();
    if (!track) track = rectTransform();
    if (!track) return;
    glm::vec2 local;
    if (!track->ScreenToLocal(e.position, local)) return;
    const int axis = (direction_ == Direction::LeftToRight || direction_ == Direction::RightToLeft) ? 0 : 1;
    UiRect r = track->rect();
    float extent = r.size()[axis];
    if (extent <= 0) return;
    // With the track starting at -100 and 200 long, a pointer at 50 gives 150 / 200 = 0.75, or
    // 0.25 when reversed. Positions beyond the track are clamped by SetNormalizedValue.
    float n = (local[axis] - r.min[axis]) / extent;
    if (direction_ == Direction::RightToLeft || direction_ == Direction::TopToBottom) n = 1.0f - n;
    SetNormalizedValue(n);
}

void Slider::OnPressed(const PointerEvent& e) {
    FollowPointer(e);
}

void Slider::OnBeginDrag(const PointerEvent& e) {
    FollowPointer(e);
}

void Slider::OnDrag(const PointerEvent& e) {
    FollowPointer(e);
}

}  // namespace Engine
