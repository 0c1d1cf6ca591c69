/*
 * Moves a figure's animator from its jump state to its landing state on contact; the collision
 * callback in the header calls Land and ignores its answer.
 */
#include "game/fx/LandingSquash.h"

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"

namespace Zentrova::Torvella::FX {

bool LandingSquash::Land() {
    auto* animator = GetComponent<Engine::Animator>();
    // A contact outside the jump state changes nothing, nor does one on an animator without the
    // landing state.
    if (!animator || !animator->IsInState(jumpState) || !animator->HasState(landState)) return false;
    animator->Play(landState);
    return true;
}

const Engine::Fields<LandingSquash>& LandingSquash::AuthoredFields() {
    static const Engine::Fields<LandingSquash> fields = Engine::Fields<LandingSquash>()
                                                            .Add("jumpState", &LandingSquash::jumpState)
                                                            .Add("landState", &LandingSquash::landState);
    return fields;
}

}  // namespace Zentrova::Torvella::FX
