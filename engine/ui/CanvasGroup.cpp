/*
 * Each setter marks groups dirty only on a real change, so repeating a value every frame costs no
 * group update.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>
#include <cmath>

namespace Engine {

CanvasGroup& CanvasGroup::SetAlpha(float alpha) {
    // NaN would pass through std::clamp and multiply into the whole subtree, so non-finite input
    // keeps the current alpha.
    alpha = std::isfinite(alpha) ? std::clamp(alpha, 0.0f, 1.0f) : alpha_;
    if (alpha != alpha_) {
        alpha_ = alpha;
        MarkGroupsDirty();
    }
    return *this;
}

CanvasGroup& CanvasGroup::SetInteractable(bool on) {
    if (on != interactable_) {
        interactable_ = on;
        MarkGroupsDirty();
    }
    return *this;
}

CanvasGroup& CanvasGroup::SetBlocksRaycasts(bool on) {
    if (on != blocksRaycasts_) {
        blocksRaycasts_ = on;
        MarkGroupsDirty();
    }
    return *this;
}

CanvasGroup& CanvasGroup::SetIgnoreParentGroups(bool on) {
    if (on != ignoreParentGroups_) {
        ignoreParentGroups_ = on;
        MarkGroupsDirty();
    }
    return *this;
}

}  // namespace Engine
