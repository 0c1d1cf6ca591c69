#pragma once
#include <glm/glm.hpp>

#include "engine/ui/LayoutGroup.h"

namespace Engine {

// Children in cells of `cellSize`, filled row by row from the start corner.
// The number of columns follows the width (Flexible) or is fixed by the
// constraint; every child is sized to the cell.
class GridLayoutGroup : public LayoutGroup {
public:
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 cellSize() const { return cellSize_; }
    GridLayoutGroup& SetCellSize(glm::vec2 size);
    glm::vec2 spacing() const { return spacing_; }
    GridLayoutGroup& SetSpacing(glm::vec2 spacing);
    Corner startCorner() const { return corner_; }
    GridLayoutGroup& SetStartCorner(Corner corner);
    Constraint constraint() const { return constraint_; }
    int constraintCount() const { return constraintCount_; }
    GridLayoutGroup& SetConstraint(Constraint constraint, int count = 1);

    // Columns and rows the children take at this width.
    glm::ivec2 CellCounts(int childCount, float width) const;

    void CalculateLayout(int axis, const LayoutContext& context, float& min, float& preferred,
                         float& flexible) const override;
    void SetLayout(int axis, LayoutContext& context) const override;

private:
    glm::vec2 cellSize_{100.0f};
    glm::vec2 spacing_{0.0f};
    Corner corner_ = Corner::UpperLeft;
    Constraint constraint_ = Constraint::Flexible;
    int constraintCount_ = 1;
};

}  // namespace Engine
