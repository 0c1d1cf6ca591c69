#pragma once
#include "engine/ui/UiBehaviour.h"

namespace Engine {

// Clips everything below this element to its rectangle (as a box in canvas
// units, so meant for elements that are not rotated): the viewport of a
// scroll view. Clipped parts are neither drawn nor hit by the pointer.
class RectMask : public UiBehaviour {};

}  // namespace Engine
