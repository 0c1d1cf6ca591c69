#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {
class CanvasGroup;
}

// Ignores taps on a button for a moment after each tap (a double tap must not start
// two purchases or open a screen twice). Put it on the button's object or above it,
// with the interface group it switches. The moment is real time: a paused game (time
// scale 0) still gets its buttons back.
class ButtonClickSpamPrevention : public Engine::Component {
public:
    Engine::Weak<Engine::CanvasGroup> canvasGroup;
    float clickIgnoreDuration = 0.3f;

    void OnClick();
    void SetInteractable();

protected:
    void Awake() override;
    void OnEnable() override { SetInteractable(); }
    void OnDisable() override;

private:
    void Block();
    Engine::Routine ReleaseLater();
    Engine::RoutineHandle release_;
};
