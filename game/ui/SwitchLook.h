#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {
class Image;
class RectTransform;
class Toggle;
}  // namespace Engine

namespace Zentrova::Torvella::UI {

// Makes a toggle look like a switch: the track takes the on or off colour and the knob
// slides to its side (so the state reads from the knob's place as well as the colour).
// Shows a stored state as it is when enabled, and eases on a tap.
class SwitchLook : public Engine::Component {
public:
    Engine::Weak<Engine::Toggle> toggle;
    Engine::Weak<Engine::Image> track;
    Engine::Weak<Engine::RectTransform> knob;
    glm::vec4 onColor{0.30f, 0.80f, 0.49f, 1.0f};
    glm::vec4 offColor{0.84f, 0.86f, 0.90f, 1.0f};
    float travel = 0;  // knob's x from the centre, each side
    float easeSeconds = 0.15f;

    // Puts the look on the toggle's state at once.
    void Snap();

protected:
    void Awake() override;
    void OnEnable() override { Snap(); }

private:
    void Show(float onness);
    Engine::Routine Ease(float from, float to);
    float shown_ = -1.0f;
    Engine::RoutineHandle easing_;
};

}  // namespace Zentrova::Torvella::UI
