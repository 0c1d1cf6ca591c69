#include "engine/platform/Platform.h"

#include "engine/core/ContentSource.h"
#include "engine/core/Scene.h"
#include "engine/platform/HostBridge.h"

namespace Engine {

void Platform::Attach(Scene& scene) {
    // Systems live as long as the scene, so the registrations need no other owner.
    scene.services().Provide<Platform>(this, nullptr);
    scene.services().Provide<ContentSource>(&Content(), nullptr);
    if (!scene.GetSystem<Lifecycle>()) scene.AddSystem<Lifecycle>(lifecycle_);
    Host().JoinScene(scene);
}

}  // namespace Engine
