#pragma once
#include "engine/ui/LinearLayoutGroup.h"

namespace Engine {

// Children left to right.
class HorizontalLayoutGroup : public LinearLayoutGroup {
public:
    HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
};

}  // namespace Engine
