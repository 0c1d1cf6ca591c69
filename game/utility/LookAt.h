#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Zentrova::Torvella::Utility {

// Turns each eye to face the target, every frame.
class LookAt : public Engine::Component {
public:
    std::vector<Engine::Weak<Engine::GameObject>> eyes;
    Engine::Weak<Engine::GameObject> lookAtTarget;

protected:
    void Update() override;
};

}  // namespace Zentrova::Torvella::Utility
