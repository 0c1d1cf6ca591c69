/*
 * Stacks randomly chosen block templates under one container object, one unit apart, and can
 * destroy them again.
 */
#include "game/level/LevelController.h"

#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/gameplay/Platform.h"

namespace Zentrova::Torvella::Level {

void LevelController::Awake() {
    Engine::Provide<LevelController>(*this, this);
}

void LevelController::OnDestroy() {}

void LevelController::StartRun(int n) {
    if (stacks.empty()) {
        Engine::Log::Warning("LevelController has no block templates; no tower is built");
        return;
    }
    // The reference is weak, so a container destroyed in the meantime is simply created anew.
    if (!container) container = scene().CreateObject("LevelContainer");
    Engine::Transform& parent = container->transform();
    for (int i = 0; i < n; ++i) {
        const std::string& name =
            stacks[static_cast<size_t>(Engine::Random::Global().Range(0, static_cast<int>(stacks.size())))];
        Engine::GameObject* block = scene().Instantiate(name, &parent);
        // currentY is not advanced here, so a missing template leaves no gap, just one block
        // fewer.
        if (!block) continue;  // the scene logged the missing template
        block->transform().SetLocalPosition(glm::vec3(0.0f, currentY, 0.0f));
        if (!block->GetComponent<Platform>()) block->AddComponent<Platform>();
        // Carries over between calls: from 0, three blocks land at 0, 1 and 2, and the next call
        // starts at 3.
        currentY += 1;
    }
}

void LevelController::clean() {
    Engine::GameObject* c = container.Get();
    if (!c) return;
    // A copy, so destroying children cannot disturb the loop.
    const std::vector<Engine::Transform*> children = c->transform().children();
    for (Engine::Transform* child : children) scene().Destroy(&child->gameObject());
}

}  // namespace Zentrova::Torvella::Level
