#pragma once
#include "engine/ui/LayoutGroup.h"

namespace Engine {

// Children in a row (horizontal) or a column (vertical), `spacing` apart.
// By default the group only places its children and they keep their own
// sizes; with controlChildSize on an axis it sizes them from their min and
// preferred sizes, and with childForceExpand it shares out the free space.
class LinearLayoutGroup : public LayoutGroup {
public:
    bool vertical() const { return vertical_; }
    float spacing() const { return spacing_; }
    LinearLayoutGroup& SetSpacing(float spacing);
    bool controlChildWidth() const { return control_[0]; }
    bool controlChildHeight() const { return control_[1]; }
    LinearLayoutGroup& SetControlChildSize(bool width, bool height);
    bool childForceExpandWidth() const { return expand_[0]; }
    bool childForceExpandHeight() const { return expand_[1]; }
    LinearLayoutGroup& SetChildForceExpand(bool width, bool height);

    void CalculateLayout(int axis, const LayoutContext& context, float& min, float& preferred,
                         float& flexible) const override;
    void SetLayout(int axis, LayoutContext& context) const override;

protected:
    explicit LinearLayoutGroup(bool vertical) : vertical_(vertical) {}

private:
    void ChildSizes(const LayoutContext& context, int index, int axis, float& min, float& preferred,
                    float& flexible) const;

    bool vertical_;
    float spacing_ = 0;
    bool control_[2] = {false, false};
    bool expand_[2] = {false, false};
};

}  // namespace Engine
