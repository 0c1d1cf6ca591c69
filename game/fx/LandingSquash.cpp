#include "game/fx/LandingSquash.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"

namespace Zentrova::Torvella::FX {

bool LandingSquash::Land() {
    auto* animator = GetComponent<Engine::Animator>();
    if (!animator || !animator->IsInState(jumpState) || !animator->HasState(landState)) return false;
    animator->Play(landState);
    return true;
}

}  // namespace Zentrova::Torvella::FX
