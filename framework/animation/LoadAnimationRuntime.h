#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class GameObject;
}

namespace Zentrova::Framework {

class ZentrovaAnimationActivator;

// Wires an activator to multi-animators found by scene object name, for objects made
// at run time that cannot point at the shared templates in content.
class LoadAnimationRuntime : public Engine::Component {
public:
    LoadAnimationRuntime() = default;
    LoadAnimationRuntime(std::vector<std::string> names, ZentrovaAnimationActivator* target);

    std::vector<std::string> objectNames;
    Engine::Weak<ZentrovaAnimationActivator> activator;
    Engine::Weak<Engine::GameObject> AnimationHandler;

    // Fills the activator's list from objectNames (done when created).
    void Load();

protected:
    void Awake() override { Load(); }
    void OnDisable() override;
};

}  // namespace Zentrova::Framework
