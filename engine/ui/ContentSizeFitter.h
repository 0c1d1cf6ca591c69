#pragma once
#include "engine/ui/UiBehaviour.h"

namespace Engine {

// Sizes its element to what its content asks for: the sizes its layout group
// computes from the children, or its text's size. Scroll view contents use
// it so the scrollable area follows the items.
class ContentSizeFitter : public UiBehaviour {
public:
    enum class Fit { Unconstrained, MinSize, PreferredSize };

    Fit horizontalFit() const { return horizontal_; }
    Fit verticalFit() const { return vertical_; }
    Fit fit(int axis) const { return axis == 0 ? horizontal_ : vertical_; }
    ContentSizeFitter& SetFit(Fit horizontal, Fit vertical);

private:
    Fit horizontal_ = Fit::Unconstrained;
    Fit vertical_ = Fit::Unconstrained;
};

}  // namespace Engine
