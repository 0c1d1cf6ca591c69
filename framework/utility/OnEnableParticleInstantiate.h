#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Zentrova::Framework {

class ObjectPool;

// Spawns a copy from its pool at its own object each time it is enabled.
class OnEnableParticleInstantiate : public Engine::Component {
public:
    Engine::Weak<ObjectPool> particlePool;

protected:
    void OnEnable() override;
};

}  // namespace Zentrova::Framework
