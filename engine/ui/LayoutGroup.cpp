/*
 * Holds the padding and alignment that layout groups share, and works out where their content
 * starts.
 */
#include "engine/ui/LayoutGroup.h"

namespace Engine {

LayoutGroup& LayoutGroup::SetPadding(const Padding& padding) {
    padding_ = padding;
    MarkLayoutDirty();
    return *this;
}

LayoutGroup& LayoutGroup::SetChildAlignment(Alignment alignment) {
    if (alignment != childAlignment_) {
        childAlignment_ = alignment;
        MarkLayoutDirty();
    }
    return *this;
}

// Shares out the leftover space by alignment: size 300, content 200, padding 10 on both sides and
// fraction 0.5 give 10 + 80 * 0.5 = 50.
float LayoutGroup::StartOffset(int axis, float required, const LayoutContext& context) const {
    float available = context.size()[axis];
    float padded = required + (axis == 0 ? padding_.horizontal() : padding_.vertical());
    float fraction = AlignmentFraction(childAlignment_)[axis];
    return (axis == 0 ? padding_.left : padding_.top) + (available - padded) * fraction;
}

}  // namespace Engine
