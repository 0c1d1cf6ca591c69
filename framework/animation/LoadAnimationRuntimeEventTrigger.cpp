/*
 * On waking, pairs pointer event kinds with object names by index and registers a handler for each
 * pair on a PointerEventTrigger. A matching event starts a PlayNamed routine, which plays the
 * multi-animator found under that name. The routines take turns through animationStarted, which
 * OnDisable clears.
 */
#include "framework/animation/LoadAnimationRuntimeEventTrigger.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "framework/animation/PointerEventTrigger.h"
#include "framework/animation/ZentrovaMultiAnimator.h"

namespace Zentrova::Framework {

LoadAnimationRuntimeEventTrigger::LoadAnimationRuntimeEventTrigger(std::vector<Engine::PointerEvents> kinds,
                                                                   std::vector<std::string> names)
    : types(std::move(kinds)), animationStrings(std::move(names)) {}

void LoadAnimationRuntimeEventTrigger::Awake() {
    PointerEventTrigger* trigger = eventTrigger.Get();
    if (!trigger) trigger = gameObject().GetComponent<PointerEventTrigger>();
    if (!trigger) trigger = gameObject().AddComponent<PointerEventTrigger>();
    eventTrigger = trigger;
    if (types.size() != animationStrings.size())
        Engine::Log::Warning("LoadAnimationRuntimeEventTrigger '" + gameObject().name() +
                             "': event kinds and animation names differ in number; the extra ones are ignored");
    const size_t n = std::min(types.size(), animationStrings.size());
    // The trigger keeps these handlers and may outlive this component, so they hold it weakly and
    // do nothing once it is gone.
    Engine::Weak<LoadAnimationRuntimeEventTrigger> self(this);
    for (size_t i = 0; i < n; ++i) {
        std::string name = animationStrings[i];
        trigger->Add(types[i], [self, name](const Engine::PointerEvent&) {
            if (auto* loader = self.Get()) loader->StartRoutine(loader->PlayNamed(name));
        });
    }
}

Engine::Routine LoadAnimationRuntimeEventTrigger::PlayNamed(std::string name) {
    while (animationStarted) co_await Engine::NextFrame{};
    // No suspension lies between the end of the wait and this line, so two waiting routines cannot
    // both get through.
    animationStarted = true;
    Engine::GameObject* holder = scene().Find(name);
    if (auto* multi = holder ? holder->GetComponent<ZentrovaMultiAnimator>() : nullptr)
        multi->Animate(&gameObject());
    else
        Engine::Log::Warning("LoadAnimationRuntimeEventTrigger '" + gameObject().name() + "': no multi-animator on '" +
                             name + "'");
    // The turn is held for this long even when no animator was found.
    co_await Engine::WaitSeconds{0.1f};
    animationStarted = false;
}

}  // namespace Zentrova::Framework
