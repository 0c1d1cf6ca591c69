#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/utility/Singleton.h"

namespace Zentrova::Framework {

class ObjectPool;

// The pools of the game's effects, one per child object of the manager, registered one
// child every 0.01 s after the manager wakes (so a scene full of effects does not build
// every pool in the same frame).
class ParticlePoolManager : public Utility::Singleton<ParticlePoolManager> {
public:
    std::vector<Engine::Weak<ObjectPool>> particlePools;

    // The first registered pool whose object has this name, or null.
    ObjectPool* GetParticlePool(std::string_view name) const;

protected:
    void AwakeSingleton() override;
    void OnEnable() override;

private:
    Engine::Routine RegisterChildren();
    bool pending_ = false;
};

}  // namespace Zentrova::Framework
