/*
 * Switches safe-area fitting and marks the layout dirty on a change.
 */
#include "engine/ui/SafeAreaFitter.h"

namespace Engine {

SafeAreaFitter& SafeAreaFitter::SetFit(bool fit) {
    if (fit != fit_) {
        fit_ = fit;
        MarkLayoutDirty();
    }
    return *this;
}

}  // namespace Engine
