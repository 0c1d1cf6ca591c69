#pragma once
#include "engine/core/Component.h"

namespace Zentrova::Torvella::Level {

// The fire of a fireball block: its flames and trail burn only while it sweeps
// through the tower. Waiting beside the tower for its turn it shows its core
// alone, so fireballs high above the figure leave no flames in the sky.
class FireballBlock : public Engine::Component {
public:
    bool burning() const { return burning_; }

protected:
    void Start() override;
    void Update() override;

private:
    void SetBurning(bool on);

    bool burning_ = true;
};

}  // namespace Zentrova::Torvella::Level
