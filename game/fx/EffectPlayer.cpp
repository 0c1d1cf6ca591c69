/*
 * Restarts the particles and tweens below an object and can destroy the object when its particles
 * have ended. Showing the object only sets a pending flag; the next Update turns that into Play,
 * and later Updates watch for the end. Calling Play directly clears the flag, so the effect is not
 * started a second time.
 */
#include "game/fx/EffectPlayer.h"

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/ParticleSystem.h"
#include "engine/tween/TweenAnimation.h"

namespace Zentrova::Torvella::FX {

void EffectPlayer::OnEnable() {
    // The particle systems and tweens below wake after this component when the
    // whole effect is shown at once: play once they are all awake.
    if (playOnEnable) pending_ = true;
}

void EffectPlayer::Play() {
    for (Engine::ParticleSystem* ps : gameObject().GetComponentsInChildren<Engine::ParticleSystem>()) {
        // Stopping with clear set removes particles left from the previous showing, so a reused
        // effect starts empty.
        ps->Stop(true);
        ps->Play();
    }
    for (Engine::TweenAnimation* tween : Engine::TweenAnimation::On(gameObject(), {}, true)) tween->Restart();
    played_ = true;
    pending_ = false;
}

void EffectPlayer::Stop(bool clear) {
    for (Engine::ParticleSystem* ps : gameObject().GetComponentsInChildren<Engine::ParticleSystem>()) ps->Stop(clear);
}

bool EffectPlayer::IsAlive() {
    for (Engine::ParticleSystem* ps : gameObject().GetComponentsInChildren<Engine::ParticleSystem>())
        if (ps->IsAlive()) return true;
    return false;
}

void EffectPlayer::Update() {
    if (pending_) {
        pending_ = false;
        Play();
        // Leaves the end check to a later Update, so the effect is not judged in the frame it
        // starts.
        return;
    }
    // played_ keeps an effect that has not started yet from counting as finished. It is reset
    // before Destroy, so the request is made once per play.
    if (destroyWhenDone && played_ && !IsAlive()) {
        played_ = false;
        scene().Destroy(&gameObject());
    }
}

const Engine::Fields<EffectPlayer>& EffectPlayer::AuthoredFields() {
    static const Engine::Fields<EffectPlayer> fields = Engine::Fields<EffectPlayer>()
                                                           .Add("playOnEnable", &EffectPlayer::playOnEnable)
                                                           .Add("destroyWhenDone", &EffectPlayer::destroyWhenDone);
    return fields;
}

}  // namespace Zentrova::Torvella::FX
