#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
template <class T>
class Fields;
class ParticleSystem;
}  // namespace Engine

namespace Zentrova::Torvella::FX {

// The burst of a perfect landing: one particle system per streak stage, each
// on its own child object. Playing a stage shows only that stage's object.
class PerfectJumpParticles : public Engine::Component {
public:
    static const Engine::Fields<PerfectJumpParticles>& AuthoredFields();

    std::vector<Engine::Weak<Engine::ParticleSystem>> particles;
    // Paths below this object ("Stage0", "Rings/Stage1") resolved into
    // `particles` when it wakes; set by the template.
    std::vector<std::string> particlePaths;

    // Clamps i into the stages, activates only that stage's object and plays
    // it (its particle systems and tween animations, children included) from
    // the start. Does nothing without stages.
    void PlayParticles(int i);

protected:
    void Awake() override;
};

}  // namespace Zentrova::Torvella::FX
