#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/ui/PointerHandler.h"

namespace Engine {
class GameObject;
}

namespace Zentrova::Framework {

class PointerEventTrigger;

// Plays shared multi-animator templates, found by object name, on this object when
// chosen pointer events arrive. Animations asked for in quick succession start at
// least 0.1 s apart, in the order of the events.
class LoadAnimationRuntimeEventTrigger : public Engine::Component {
public:
    LoadAnimationRuntimeEventTrigger() = default;
    LoadAnimationRuntimeEventTrigger(std::vector<Engine::PointerEvents> kinds, std::vector<std::string> names);

    Engine::Weak<PointerEventTrigger> eventTrigger;
    Engine::Weak<Engine::GameObject> AnimationHandler;
    std::vector<Engine::PointerEvents> types;
    std::vector<std::string> animationStrings;
    bool animationStarted = false;

protected:
    void Awake() override;
    // Disabling stops the sequences; one stopped while holding the flag must not
    // block every later event.
    void OnDisable() override { animationStarted = false; }

private:
    Engine::Routine PlayNamed(std::string name);
};

}  // namespace Zentrova::Framework
