#pragma once
#include "engine/ui/UiBehaviour.h"

namespace Engine {

// Overrides the sizes a layout group or a size fitter reads for this element.
// A negative value leaves that size to the element itself (its text, or its
// own layout group).
class LayoutElement : public UiBehaviour {
public:
    float minWidth() const { return minWidth_; }
    float minHeight() const { return minHeight_; }
    float preferredWidth() const { return preferredWidth_; }
    float preferredHeight() const { return preferredHeight_; }
    float flexibleWidth() const { return flexibleWidth_; }
    float flexibleHeight() const { return flexibleHeight_; }
    bool ignoreLayout() const { return ignoreLayout_; }

    LayoutElement& SetMinSize(float width, float height);
    LayoutElement& SetPreferredSize(float width, float height);
    LayoutElement& SetFlexibleSize(float width, float height);
    // A group does not place an element that ignores layout.
    LayoutElement& SetIgnoreLayout(bool ignore);

    // The value for axis 0 (width) or 1 (height).
    float min(int axis) const { return axis == 0 ? minWidth_ : minHeight_; }
    float preferred(int axis) const { return axis == 0 ? preferredWidth_ : preferredHeight_; }
    float flexible(int axis) const { return axis == 0 ? flexibleWidth_ : flexibleHeight_; }

private:
    float minWidth_ = -1, minHeight_ = -1;
    float preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
    bool ignoreLayout_ = false;
};

}  // namespace Engine
