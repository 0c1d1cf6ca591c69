/*
 * Switches a fireball block's flames and trail to follow its Platform's `animating` flag, checked
 * each frame.
 */
#include "game/level/FireballBlock.h"

#include "engine/core/GameObject.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "game/gameplay/Platform.h"

namespace Zentrova::Torvella::Level {

void FireballBlock::Start() {
    SetBurning(false);
    // Stopping leaves live particles to fade, so they are cleared as well.
    for (auto* flames : gameObject().GetComponentsInChildren<Engine::ParticleSystem>(true)) flames->Clear();
}

void FireballBlock::Update() {
    const Platform* block = GetComponent<Platform>();
    SetBurning(block && block->animating);
}

void FireballBlock::SetBurning(bool on) {
    // Acts on changes alone, so flames are not restarted every frame. burning_ starts true, which
    // lets Start's first call through.
    if (on == burning_) return;
    burning_ = on;
    for (auto* flames : gameObject().GetComponentsInChildren<Engine::ParticleSystem>(true)) {
        if (on)
            flames->Play();
        else
            flames->Stop(false);
    }
    for (auto* trail : gameObject().GetComponentsInChildren<Engine::TrailRenderer>(true)) {
        // Drops old points, so no streak joins the last sweep to this one.
        if (on) trail->Clear();
        trail->emitting = on;
    }
}

}  // namespace Zentrova::Torvella::Level
