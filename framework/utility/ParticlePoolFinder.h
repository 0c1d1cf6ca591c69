#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace Zentrova::Framework {

class ObjectPool;

// Reaches an effect pool of the ParticlePoolManager by name. The manager registers its
// pools one by one, so the lookup is tried again when the first one came too early.
class ParticlePoolFinder : public Engine::Component {
public:
    std::string particleName;
    Engine::Weak<ObjectPool> particlePool;

    // A copy of the pool's effect at `place`; null when there is no such pool (yet).
    Engine::GameObject* Spawn(const Engine::Transform& place);

protected:
    void Start() override { Find(); }

private:
    void Find();
};

}  // namespace Zentrova::Framework
