/*
 * Counts SDTimer down by the frame's time and destroys the owning object once it is below zero.
 */
#include "game/utility/SelfDestruct.h"

#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace Zentrova::Torvella::Utility {

void SelfDestruct::Update() {
    SDTimer -= time().deltaTime();
    if (SDTimer < 0) scene().Destroy(&gameObject());
}

}  // namespace Zentrova::Torvella::Utility
