/*
 * Looks up the other side's transform, giving null when there is no object.
 */
#include "engine/physics/Collision.h"

#include "engine/core/GameObject.h"

namespace Engine {

Transform* Collision::transform() const {
    return gameObject ? &gameObject->transform() : nullptr;
}

}  // namespace Engine
