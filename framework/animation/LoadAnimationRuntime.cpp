/*
 * On waking, looks up scene objects by name and lists their multi-animators on an activator; on
 * disabling, asks the animators then in that list to stop animating this component's own object.
 */
#include "framework/animation/LoadAnimationRuntime.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "framework/animation/ZentrovaAnimationActivator.h"
#include "framework/animation/ZentrovaMultiAnimator.h"

namespace Zentrova::Framework {

LoadAnimationRuntime::LoadAnimationRuntime(std::vector<std::string> names, ZentrovaAnimationActivator* target)
    : objectNames(std::move(names)), activator(target) {}

void LoadAnimationRuntime::Load() {
    ZentrovaAnimationActivator* target = activator.Get();
    if (!target) return;
    // The old list is replaced, not extended, so a second Load does not double the entries. Names
    // that fail are left out, so positions need not match objectNames.
    target->multiAnimations.clear();
    for (const std::string& name : objectNames) {
        Engine::GameObject* holder = scene().Find(name);
        ZentrovaMultiAnimator* multi = holder ? holder->GetComponent<ZentrovaMultiAnimator>() : nullptr;
        if (!multi) {
            Engine::Log::Warning("LoadAnimationRuntime '" + gameObject().name() + "': no multi-animator on '" + name +
                                 "'");
            continue;
        }
        target->multiAnimations.emplace_back(multi);
    }
}

void LoadAnimationRuntime::OnDisable() {
    ZentrovaAnimationActivator* target = activator.Get();
    if (!target) return;
    // The loop walks a copy, so the list may change during StopAnimating.
    const auto list = target->multiAnimations;
    for (const auto& ref : list)
        if (ZentrovaMultiAnimator* multi = ref.Get()) multi->StopAnimating(&gameObject());
}

}  // namespace Zentrova::Framework
