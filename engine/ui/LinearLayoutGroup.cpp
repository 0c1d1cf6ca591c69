/*
 * Measures and places children in a single line, one axis per call. ChildSizes reduces each child
 * to a min, preferred and flexible size, and both passes start from those numbers. CalculateLayout
 * reports sums along the line and maxima across it; SetLayout calls it again along the line to
 * learn the totals it then shares out. The passes store nothing in the group.
 */
#include "engine/ui/LinearLayoutGroup.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace Engine {

LinearLayoutGroup& LinearLayoutGroup::SetSpacing(float spacing) {
    if (spacing != spacing_) {
        spacing_ = spacing;
        MarkLayoutDirty();
    }
    return *this;
}

LinearLayoutGroup& LinearLayoutGroup::SetControlChildSize(bool width, bool height) {
    control_[0] = width;
    control_[1] = height;
    MarkLayoutDirty();
    return *this;
}

LinearLayoutGroup& LinearLayoutGroup::SetChildForceExpand(bool width, bool height) {
    expand_[0] = width;
    expand_[1] = height;
    MarkLayoutDirty();
    return *this;
}

void LinearLayoutGroup::ChildSizes(const LayoutContext& ctx, int i, int axis, float& min, float& preferred,
                                   float& flexible) const {
    if (!control_[axis]) {
        // Children that size themselves take part with their own size.
        min = preferred = ctx.child(i).sizeDelta()[axis];
        flexible = 0;
    } else {
        min = ctx.MinSize(i, axis);
        preferred = std::max(min, ctx.PreferredSize(i, axis));
        flexible = ctx.FlexibleSize(i, axis);
    }
    if (expand_[axis]) flexible = std::max(flexible, 1.0f);
}

void LinearLayoutGroup::CalculateLayout(int axis, const LayoutContext& ctx, float& min, float& preferred,
                                        float& flexible) const {
    const float pad = axis == 0 ? padding().horizontal() : padding().vertical();
    // True when `axis` runs across the line: axis 0 for a column, axis 1 for a row.
    const bool across = vertical_ != (axis == 1);
    min = preferred = pad;
    flexible = 0;
    const int n = ctx.childCount();
    for (int i = 0; i < n; ++i) {
        float cMin, cPref, cFlex;
        ChildSizes(ctx, i, axis, cMin, cPref, cFlex);
        if (across) {
            min = std::max(min, cMin + pad);
            preferred = std::max(preferred, cPref + pad);
            flexible = std::max(flexible, cFlex);
        } else {
            min += cMin + spacing_;
            preferred += cPref + spacing_;
            flexible += cFlex;
        }
    }
    // The loop adds a gap after each child, so the last one comes off again: three children have
    // two gaps.
    if (!across && n > 0) {
        min -= spacing_;
        preferred -= spacing_;
    }
    preferred = std::max(min, preferred);
}

void LinearLayoutGroup::SetLayout(int axis, LayoutContext& ctx) const {
    const float size = ctx.size()[axis];
    const bool across = vertical_ != (axis == 1);
    const float fraction = AlignmentFraction(childAlignment())[axis];
    const float pad = axis == 0 ? padding().horizontal() : padding().vertical();
    const int n = ctx.childCount();

    if (across) {
        const float inner = size - pad;
        for (int i = 0; i < n; ++i) {
            float cMin, cPref, cFlex;
            ChildSizes(ctx, i, axis, cMin, cPref, cFlex);
            // A flexible child fills the inner size, others stop at their preferred size: inner
            // 180, min 50 and preferred 100 give 180 or 100. A min above the inner size wins and
            // the child overflows. The upper bound is never below cMin, as std::clamp requires.
            float space = std::clamp(inner, cMin, cFlex > 0 ? std::max(size, cMin) : cPref);
            float start = StartOffset(axis, space, ctx);
            if (control_[axis]) {
                ctx.SetChild(i, axis, start, space);
            } else {
                float own = ctx.child(i).sizeDelta()[axis];
                ctx.SetChild(i, axis, start + (space - own) * fraction, -1.0f);
            }
        }
        return;
    }

    float totalMin, totalPref, totalFlex;
    CalculateLayout(axis, ctx, totalMin, totalPref, totalFlex);
    float pos = axis == 0 ? padding().left : padding().top;
    float flexShare = 0;
    float surplus = size - totalPref;
    if (surplus > 0) {
        // Either flexible children absorb the surplus or the whole block moves by the alignment.
        // StartOffset adds the padding itself, so it is taken out here.
        if (totalFlex == 0)
            pos = StartOffset(axis, totalPref - pad, ctx);
        else
            flexShare = surplus / totalFlex;
    }
    float minToPref = 0;
    // At 0 children get their min, at 1 their preferred size: totals of 100 and 200 in a size of
    // 150 give 0.5. Equal totals would divide by zero, and min then already equals preferred.
    if (totalMin != totalPref) minToPref = std::clamp((size - totalMin) / (totalPref - totalMin), 0.0f, 1.0f);
    for (int i = 0; i < n; ++i) {
        float cMin, cPref, cFlex;
        ChildSizes(ctx, i, axis, cMin, cPref, cFlex);
        float childSize = cMin + (cPref - cMin) * minToPref + cFlex * flexShare;
        if (control_[axis]) {
            ctx.SetChild(i, axis, pos, childSize);
        } else {
            float own = ctx.child(i).sizeDelta()[axis];
            ctx.SetChild(i, axis, pos + (childSize - own) * fraction, -1.0f);
        }
        pos += childSize + spacing_;
    }
}

}  // namespace Engine
