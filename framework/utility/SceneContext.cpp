/*
 * Keeps one process-wide pointer that does not own its scene; nested scopes must end in reverse
 * order for the right scene to come back.
 */
#include "framework/utility/SceneContext.h"

namespace Zentrova::Framework::Utility {

namespace {
Engine::Scene* gCurrent = nullptr;
}

void SceneContext::Set(Engine::Scene* scene) {
    gCurrent = scene;
}

Engine::Scene* SceneContext::Current() {
    return gCurrent;
}

SceneContext::Scope::Scope(Engine::Scene& scene) : previous_(gCurrent) {
    gCurrent = &scene;
}

SceneContext::Scope::~Scope() {
    gCurrent = previous_;
}

}  // namespace Zentrova::Framework::Utility
