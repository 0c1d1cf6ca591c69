#pragma once
#include <string>

#include "engine/core/Component.h"

namespace Engine {
template <class T>
class Fields;
}

namespace Zentrova::Torvella::FX {

// Keeps the figure's blob shadow on what it stands on: while the animator is
// not in the jump state the ground is under the feet; in the air it stays
// where the jump left, so the shadow shrinks and fades as the figure rises.
// It never sits above the feet (a figure knocked off the tower).
class GroundedShadow : public Engine::Component {
public:
    static const Engine::Fields<GroundedShadow>& AuthoredFields();

    // Height of the object's origin above its feet.
    float feetOffset = 0.0f;
    std::string jumpState = "Jump";

protected:
    void Awake() override;
    void LateUpdate() override;
};

}  // namespace Zentrova::Torvella::FX
