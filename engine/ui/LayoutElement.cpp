/*
 * Stores size overrides for layout and marks the layout dirty when they are set. Values are kept
 * unclamped because a negative one means "no override"; as each setter writes both axes, pass a
 * negative value for the axis to leave alone.
 */
#include "engine/ui/LayoutElement.h"

namespace Engine {

LayoutElement& LayoutElement::SetMinSize(float width, float height) {
    minWidth_ = width;
    minHeight_ = height;
    MarkLayoutDirty();
    return *this;
}

LayoutElement& LayoutElement::SetPreferredSize(float width, float height) {
    preferredWidth_ = width;
    preferredHeight_ = height;
    MarkLayoutDirty();
    return *this;
}

LayoutElement& LayoutElement::SetFlexibleSize(float width, float height) {
    flexibleWidth_ = width;
    flexibleHeight_ = height;
    MarkLayoutDirty();
    return *this;
}

LayoutElement& LayoutElement::SetIgnoreLayout(bool ignore) {
    if (ignore != ignoreLayout_) {
        ignoreLayout_ = ignore;
        // Which children a group places is part of the canvas structure.
        MarkStructureDirty();
    }
    return *this;
}

}  // namespace Engine
