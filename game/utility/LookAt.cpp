/*
 * Reads the target's position once per frame and turns the eyes that still exist towards it;
 * without a target they are left as they are.
 */
#include "game/utility/LookAt.h"

#include "engine/core/GameObject.h"

namespace Zentrova::Torvella::Utility {

void LookAt::Update() {
    Engine::GameObject* target = lookAtTarget.Get();
    if (!target) return;
    const glm::vec3 at = target->transform().position();
    for (const auto& weak : eyes)
        if (Engine::GameObject* eye = weak.Get()) eye->transform().LookAt(at);
}

}  // namespace Zentrova::Torvella::Utility
