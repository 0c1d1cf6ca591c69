/*
 * Resolves a named pool once at start and keeps it as a weak reference; Spawn looks it up again
 * whenever that reference is empty, then leaves placing the copy to the pool.
 */
#include "framework/utility/ParticlePoolFinder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/utility/ObjectPool.h"
#include "framework/utility/ParticlePoolManager.h"

namespace Zentrova::Framework {

void ParticlePoolFinder::Find() {
    // Instance() would create an empty manager on demand, so existence is checked first.
    if (!ParticlePoolManager::InstanceExists()) return;
    particlePool = ParticlePoolManager::Instance()->GetParticlePool(particleName);
}

Engine::GameObject* ParticlePoolFinder::Spawn(const Engine::Transform& place) {
    if (!particlePool) Find();
    ObjectPool* pool = particlePool.Get();
    if (!pool) {
        Engine::Log::Warning("ParticlePoolFinder '" + gameObject().name() + "': no effect pool \"" + particleName +
                             "\"");
        return nullptr;
    }
    return pool->SpawnObjectAt(place);
}

}  // namespace Zentrova::Framework
