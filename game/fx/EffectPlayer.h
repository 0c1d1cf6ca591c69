#pragma once
#include "engine/core/Component.h"

namespace Engine {
template <class T>
class Fields;
}

namespace Zentrova::Torvella::FX {

// Plays a one-shot effect again each time its object is shown (on the next
// Update, once everything below it is awake): every particle system below it
// and every tween animation below it from the start. Reused effect instances (dust, fireworks) are shown again rather
// than created again.
class EffectPlayer : public Engine::Component {
public:
    static const Engine::Fields<EffectPlayer>& AuthoredFields();

    bool playOnEnable = true;
    // Destroys the object once nothing is left to show (for effects created
    // per use rather than kept).
    bool destroyWhenDone = false;

    void Play();
    void Stop(bool clear = false);
    // Some particle system below is still emitting or showing particles.
    bool IsAlive();

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool played_ = false;
    bool pending_ = false;
};

}  // namespace Zentrova::Torvella::FX
