/*
 * Passes its own transform to the pool as the place, and does nothing when the pool is unset or
 * gone.
 */
#include "framework/utility/OnEnableParticleInstantiate.h"

#include "framework/utility/ObjectPool.h"

namespace Zentrova::Framework {

void OnEnableParticleInstantiate::OnEnable() {
    if (ObjectPool* pool = particlePool.Get()) pool->SpawnObjectAt(transform());
}

}  // namespace Zentrova::Framework
