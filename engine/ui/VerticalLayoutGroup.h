#pragma once
#include "engine/ui/LinearLayoutGroup.h"

namespace Engine {

// Children top to bottom.
class VerticalLayoutGroup : public LinearLayoutGroup {
public:
    VerticalLayoutGroup() : LinearLayoutGroup(true) {}
};

}  // namespace Engine
