#pragma once
#include "engine/core/Component.h"

namespace Zentrova::Torvella::Utility {

// Destroys its object once `SDTimer` seconds of game time have passed.
class SelfDestruct : public Engine::Component {
public:
    float SDTimer = 5;

protected:
    void Update() override;
};

}  // namespace Zentrova::Torvella::Utility
