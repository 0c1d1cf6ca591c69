#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class RectTransform;

// A value between minValue and maxValue shown by a fill (its anchors stretch
// to the value, or its fill amount when it is a filled Image) and a handle.
// The pointer sets it by pressing and dragging along it while interactable;
// progress bars are sliders that are not interactable.
class Slider : public Selectable {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    SliderEvent onValueChanged;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    Slider& SetRange(float min, float max);
    bool wholeNumbers() const { return wholeNumbers_; }
    Slider& SetWholeNumbers(bool whole);
    Direction direction() const { return direction_; }
    Slider& SetDirection(Direction direction);

    float value() const { return value_; }
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    // 0 at minValue, 1 at maxValue.
    float normalizedValue() const;
    void SetNormalizedValue(float normalized);
    // Into the range, and to a whole number when wholeNumbers.
    float ClampValue(float value) const;

    RectTransform* fillRect() const { return fill_.Get(); }
    Slider& SetFillRect(RectTransform* fill);
    RectTransform* handleRect() const { return handle_.Get(); }
    Slider& SetHandleRect(RectTransform* handle);

    unsigned pointerEvents() const override {
        return Selectable::pointerEvents() | kPointerBeginDrag | kPointerDrag | kPointerEndDrag;
    }
    void OnBeginDrag(const PointerEvent& e) override;
    void OnDrag(const PointerEvent& e) override;

protected:
    void OnUiEnable() override;
    void OnPressed(const PointerEvent& e) override;

private:
    void Set(float value, bool notify);
    void UpdateVisuals();
    void FollowPointer(const PointerEvent& e);

    float min_ = 0, max_ = 1, value_ = 0;
    bool wholeNumbers_ = false;
    Direction direction_ = Direction::LeftToRight;
    Weak<RectTransform> fill_;
    Weak<RectTransform> handle_;
};

}  // namespace Engine
