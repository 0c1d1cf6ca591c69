#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"

namespace Engine {
template <class T>
class Fields;
}

namespace Zentrova::Torvella::FX {

// Turns an object steadily and bobs it up and down around the pose it woke
// with: the coin's spin, the fever ring.
class SpinAndBob : public Engine::Component {
public:
    static const Engine::Fields<SpinAndBob>& AuthoredFields();

    glm::vec3 degreesPerSecond{0.0f, 90.0f, 0.0f};  // about the local axes
    float bobHeight = 0.0f;                         // half the travel
    float bobPeriod = 1.0f;                         // seconds
    // Start at a random point of the cycle so a row of coins does not move in step.
    bool randomPhase = true;
    bool unscaledTime = false;

    // Seconds into the motion.
    float elapsed() const { return time_; }

protected:
    void Awake() override;
    void Update() override;

private:
    glm::vec3 basePosition_{0.0f};
    glm::quat baseRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    float time_ = 0;
};

}  // namespace Zentrova::Torvella::FX
