#pragma once
#include "engine/core/Component.h"

namespace Zentrova::Framework {

// Switches its object off a set time after it was switched on (a toast, a burst).
class AutoDeactivateObject : public Engine::Component {
public:
    float activateAfterSeconds = 1.0f;

    void Disable();

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace Zentrova::Framework
