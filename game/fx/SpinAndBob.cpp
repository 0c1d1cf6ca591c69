/*
 * Works out the pose from elapsed time instead of adding to the last one, so no error builds up.
 * Awake stores the local pose and picks the starting time; Update advances the time and writes
 * both position and rotation, overwriting what other code set there.
 */
#include "game/fx/SpinAndBob.h"

#include <cmath>
#include <glm/gtc/constants.hpp>

#include "engine/core/Fields.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace Zentrova::Torvella::FX {

void SpinAndBob::Awake() {
    basePosition_ = transform().localPosition();
    baseRotation_ = transform().localRotation();
    // The global generator would make the run's block and coin draws depend on
    // how many coins are on screen; a fixed local sequence keeps runs repeatable.
    static Engine::Random phases(0xC01Full);
    // One generator serves all instances, so the order in which they wake decides their phases.
    time_ = randomPhase ? phases.Value() * 8.0f : 0.0f;
}

void SpinAndBob::Update() {
    time_ += unscaledTime ? time().unscaledDeltaTime() : time().deltaTime();
    // Wrapped per axis: 90 degrees a second for 5 seconds is 450, which becomes 90.
    glm::vec3 angles = glm::radians(glm::mod(degreesPerSecond * time_, 360.0f));
    transform().SetLocalRotation(baseRotation_ * glm::quat(angles));
    glm::vec3 p = basePosition_;
    // With height 0.5 and period 2, the top (+0.5) comes at 0.5 seconds. The period test prevents
    // a division by zero.
    if (bobHeight != 0.0f && bobPeriod > 0.0f) p.y += bobHeight * std::sin(time_ * glm::two_pi<float>() / bobPeriod);
    transform().SetLocalPosition(p);
}

const Engine::Fields<SpinAndBob>& SpinAndBob::AuthoredFields() {
    static const Engine::Fields<SpinAndBob> fields = Engine::Fields<SpinAndBob>()
                                                         .Add("degreesPerSecond", &SpinAndBob::degreesPerSecond)
                                                         .Add("bobHeight", &SpinAndBob::bobHeight)
                                                         .Add("bobPeriod", &SpinAndBob::bobPeriod, Engine::Above(0))
                                                         .Add("randomPhase", &SpinAndBob::randomPhase)
                                                         .Add("unscaledTime", &SpinAndBob::unscaledTime);
    return fields;
}

}  // namespace Zentrova::Torvella::FX
