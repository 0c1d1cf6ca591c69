#pragma once
#include "engine/ui/UiBehaviour.h"

namespace Engine {

// Keeps its element on the screen's safe area (away from notches and
// rounded corners): the layout sets its anchors to the safe area the
// interface system reports, as fractions of the screen, with no offsets.
// Meant for a direct child of the canvas that holds a screen's content.
class SafeAreaFitter : public UiBehaviour {
public:
    bool enabledFit() const { return fit_; }
    // Off: the element keeps the anchors it was given.
    SafeAreaFitter& SetFit(bool fit);

private:
    bool fit_ = true;
};

}  // namespace Engine
