/*
 * Stores both fits and requests a new layout only when at least one differs.
 */
#include "engine/ui/ContentSizeFitter.h"

namespace Engine {

ContentSizeFitter& ContentSizeFitter::SetFit(Fit horizontal, Fit vertical) {
    if (horizontal != horizontal_ || vertical != vertical_) {
        horizontal_ = horizontal;
        vertical_ = vertical;
        MarkLayoutDirty();
    }
    return *this;
}

}  // namespace Engine
