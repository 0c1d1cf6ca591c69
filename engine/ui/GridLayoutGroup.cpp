/*
 * Sizes and places children in equal cells. CellCounts decides the columns from the width, and
 * both the height calculation and the placement rely on it, so the width must be settled before
 * the vertical axis is worked out.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <cmath>

namespace Engine {

GridLayoutGroup& GridLayoutGroup::SetCellSize(glm::vec2 size) {
    cellSize_ = glm::max(size, glm::vec2(0.0f));
    MarkLayoutDirty();
    return *this;
}

GridLayoutGroup& GridLayoutGroup::SetSpacing(glm::vec2 spacing) {
    spacing_ = spacing;
    MarkLayoutDirty();
    return *this;
}

GridLayoutGroup& GridLayoutGroup::SetStartCorner(Corner corner) {
    corner_ = corner;
    MarkLayoutDirty();
    return *this;
}

GridLayoutGroup& GridLayoutGroup::SetConstraint(Constraint constraint, int count) {
    constraint_ = constraint;
    constraintCount_ = std::max(1, count);
    MarkLayoutDirty();
    return *this;
}

glm::ivec2 GridLayoutGroup::CellCounts(int n, float width) const {
    if (n <= 0) return {0, 0};
    int cols = 1;
    if (constraint_ == Constraint::FixedColumnCount) {
        cols = constraintCount_;
    } else if (constraint_ == Constraint::FixedRowCount) {
        cols = (n + constraintCount_ - 1) / constraintCount_;
    } else {
        float step = cellSize_.x + spacing_.x;
        // A row of k cells has only k - 1 gaps, so one extra spacing is added to make whole steps
        // countable: width 320, cell 100 and spacing 10 give 330 / 110 = 3 columns. The 0.001
        // keeps rounding from losing a column that fits exactly.
        float inner = width - padding().horizontal() + spacing_.x + 0.001f;
        // A step of zero or less cannot be divided by, so all children go in one row.
        cols = step > 0 ? std::max(1, static_cast<int>(std::floor(inner / step))) : n;
    }
    // Never more columns than children, so a short row is aligned by the cells it really uses.
    // Rows round up: 7 children in 3 columns take 3 rows.
    cols = std::clamp(cols, 1, n);
    int rows = (n + cols - 1) / cols;
    return {cols, rows};
}

void GridLayoutGroup::CalculateLayout(int axis, const LayoutContext& ctx, float& min, float& preferred,
                                      float& flexible) const {
    const int n = ctx.childCount();
    flexible = 0;
    if (axis == 0) {
        int minCols = 1, prefCols = 1;
        if (constraint_ == Constraint::FixedColumnCount) {
            minCols = prefCols = constraintCount_;
        } else if (constraint_ == Constraint::FixedRowCount) {
            minCols = prefCols = n > 0 ? (n + constraintCount_ - 1) / constraintCount_ : 1;
        } else {
            // A flexible grid can shrink to one column but prefers a nearly square shape: 10
            // children ask for 4 columns.
            prefCols = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))));
        }
        auto width = [&](int cols) {
            return padding().horizontal() + cellSize_.x * cols + spacing_.x * static_cast<float>(cols - 1);
        };
        min = width(minCols);
        preferred = width(prefCols);
    } else {
        int rows = n > 0 ? CellCounts(n, ctx.size().x).y : 0;
        float h = padding().vertical() + cellSize_.y * rows + spacing_.y * static_cast<float>(std::max(0, rows - 1));
        min = preferred = h;
    }
}

void GridLayoutGroup::SetLayout(int axis, LayoutContext& ctx) const {
    const int n = ctx.childCount();
    if (n == 0) return;
    glm::ivec2 counts = CellCounts(n, ctx.size().x);
    float required = cellSize_[axis] * counts[axis] + spacing_[axis] * static_cast<float>(counts[axis] - 1);
    float start = StartOffset(axis, required, ctx);
    bool reversed = axis == 0 ? (corner_ == Corner::UpperRight || corner_ == Corner::LowerRight)
                              : (corner_ == Corner::LowerLeft || corner_ == Corner::LowerRight);
    for (int i = 0; i < n; ++i) {
        int cell = axis == 0 ? i % counts.x : i / counts.x;
        // Starting from the right or the bottom mirrors the index: with 3 columns, child 0 goes to
        // column 2, and an incomplete last row sits against the right edge.
        if (reversed) cell = counts[axis] - 1 - cell;
        ctx.SetChild(i, axis, start + (cellSize_[axis] + spacing_[axis]) * static_cast<float>(cell), cellSize_[axis]);
    }
}

}  // namespace Engine
