#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class ParticleSystem;
}

namespace Zentrova::Torvella::Level {

// A coin on a block. The spawner switches its visuals with the figure's
// height (so coins far above cost nothing per frame); touching it with the
// figure during a run picks it up.
class CurrencyObject : public Engine::Component {
public:
    Engine::Weak<Engine::ParticleSystem> ps;
    bool once = false;
    bool visible = true;
    bool wasVisible = true;

    // Shows or hides every child object when the state changes.
    void SetVisible(bool value);
    // The pickup; true when it counted.
    bool Pickup();
    // Gives the coin its trigger (once its block is on the move).
    void ArmTrigger();

protected:
    void Awake() override;
    void OnTriggerEnter(Engine::Collider& other) override;
};

}  // namespace Zentrova::Torvella::Level
