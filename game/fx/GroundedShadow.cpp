/*
 * Keeps a blob shadow at the height of the character's feet, but stops it from rising while the
 * jump state plays. Awake gives the height a real starting value, which LateUpdate then follows or
 * holds.
 */
#include "game/fx/GroundedShadow.h"

#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

namespace Zentrova::Torvella::FX {

void GroundedShadow::Awake() {
    if (auto* shadow = GetComponent<Engine::BlobShadow>()) {
        shadow->useGroundHeight = true;
        shadow->groundHeight = transform().position().y - feetOffset;
    }
}

void GroundedShadow::LateUpdate() {
    auto* shadow = GetComponent<Engine::BlobShadow>();
    if (!shadow) return;
    float feet = transform().position().y - feetOffset;
    auto* animator = GetComponent<Engine::Animator>();
    bool airborne = animator && animator->IsInState(jumpState);
    // With feetOffset 0.5, standing at y 0.5 puts the ground at 0. Jumping to 1.5 gives feet at 1,
    // and the minimum keeps 0; dropping to -0.5 within the jump lowers it to -1. Without an
    // animator the height follows the feet.
    shadow->groundHeight = airborne ? std::min(shadow->groundHeight, feet) : feet;
}

const Engine::Fields<GroundedShadow>& GroundedShadow::AuthoredFields() {
    static const Engine::Fields<GroundedShadow> fields = Engine::Fields<GroundedShadow>()
                                                             .Add("feetOffset", &GroundedShadow::feetOffset)
                                                             .Add("jumpState", &GroundedShadow::jumpState);
    return fields;
}

}  // namespace Zentrova::Torvella::FX
