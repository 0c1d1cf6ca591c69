/*
 * Collects the pools found on the child objects step by step in a routine, then answers lookups by
 * object name from that list. AwakeSingleton only marks the work as pending and OnEnable starts
 * it, so a manager that was not registered as the instance collects nothing.
 */
#include "framework/utility/ParticlePoolManager.h"

#include "engine/core/GameObject.h"
#include "framework/utility/ObjectPool.h"

namespace Zentrova::Framework {

void ParticlePoolManager::AwakeSingleton() {
    particlePools.clear();
    // Routines can start once the component is enabled, which follows at once.
    pending_ = true;
}

void ParticlePoolManager::OnEnable() {
    if (!pending_) return;
    pending_ = false;
    (void)StartRoutine(RegisterChildren());
}

Engine::Routine ParticlePoolManager::RegisterChildren() {
    for (int i = 0; i < transform().childCount(); ++i) {
        if (Engine::Transform* child = transform().GetChild(i))
            if (auto* pool = child->gameObject().GetComponent<ObjectPool>()) particlePools.emplace_back(pool);
        // The wait also follows a child without a pool, so 50 children take at least half a
        // second.
        co_await Engine::WaitSeconds{0.01f};
    }
}

ObjectPool* ParticlePoolManager::GetParticlePool(std::string_view name) const {
    for (const auto& ref : particlePools)
        if (ObjectPool* pool = ref.Get(); pool && pool->gameObject().name() == name) return pool;
    return nullptr;
}

}  // namespace Zentrova::Framework
