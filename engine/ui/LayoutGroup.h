#pragma once
#include <glm/glm.hpp>

#include "engine/ui/UiBehaviour.h"
#include "engine/ui/UiTypes.h"

namespace Engine {

class RectTransform;

// What a layout group sees of its children while the canvas lays it out:
// the active children with a RectTransform that do not ignore layout, in
// sibling order. Positions are measured from the group's left edge (x) or
// top edge (y), inwards.
class LayoutContext {
public:
    virtual int childCount() const = 0;
    virtual RectTransform& child(int index) const = 0;
    virtual float MinSize(int index, int axis) const = 0;
    virtual float PreferredSize(int index, int axis) const = 0;
    virtual float FlexibleSize(int index, int axis) const = 0;
    // The group's own size; along axis 1 it is known only once the widths are.
    virtual glm::vec2 size() const = 0;
    // Places child `index` along `axis`; a negative size keeps its own size.
    virtual void SetChild(int index, int axis, float position, float size) = 0;

protected:
    ~LayoutContext() = default;
};

// Base of the layout groups: arranges the element's children inside its
// padding. The canvas lays out widths first (axis 0), then heights (axis 1),
// so text can wrap at the width it is given before its height is asked for.
class LayoutGroup : public UiBehaviour {
public:
    const Padding& padding() const { return padding_; }
    LayoutGroup& SetPadding(const Padding& padding);
    LayoutGroup& SetPadding(float all) { return SetPadding(Padding{all, all, all, all}); }
    Alignment childAlignment() const { return childAlignment_; }
    LayoutGroup& SetChildAlignment(Alignment alignment);

    // The sizes this group asks for along an axis, padding included.
    virtual void CalculateLayout(int axis, const LayoutContext& context, float& min, float& preferred,
                                 float& flexible) const = 0;
    virtual void SetLayout(int axis, LayoutContext& context) const = 0;

protected:
    // Where content of `required` units (padding excluded) starts along an
    // axis, after the padding and the alignment's share of the free space.
    float StartOffset(int axis, float required, const LayoutContext& context) const;

private:
    Padding padding_;
    Alignment childAlignment_ = Alignment::UpperLeft;
};

}  // namespace Engine
