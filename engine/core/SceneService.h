#pragma once
#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace Engine {

// The T of the current scene's services (Scene::Current()), or null.
template <class T>
T* FindService() {
    Scene* scene = Scene::Current();
    return scene ? scene->services().Get<T>() : nullptr;
}

// A static accessor that reads like a pointer and resolves through the current scene
// on every use, so a manager's `instance` never outlives its scene and two scenes in
// one process each see their own:
//     static inline Engine::SceneService<GameManager> instance;
//     if (GameManager* gm = GameManager::instance) ...
// It is filled by Provide (below) and cleared when its provider is destroyed.
template <class T>
class SceneService {
public:
    T* get() const { return FindService<T>(); }
    T* Get() const { return get(); }
    T* operator->() const { return get(); }
    operator T*() const { return get(); }
};

// Static state that belongs to each scene rather than to the process: one T per scene,
// made on first use and destroyed with the scene. With no scene at all (tools) there is
// one T for the process.
//     struct Pool { Engine::Weak<Engine::GameObject> burst; };
//     static inline Engine::SceneLocal<Pool> pool;
//     pool->burst = made;
template <class T>
class SceneLocal {
public:
    T& get() const {
        if (Scene* scene = Scene::Current()) return scene->services().Own<T>();
        static T outside;
        return outside;
    }
    T* operator->() const { return &get(); }
};

// Registers `impl` as the T of the owner's scene until the owner is destroyed.
template <class T>
void Provide(Component& owner, T* impl) {
    owner.scene().services().Provide<T>(impl, &owner);
}

// Clears the T of the owner's scene when it is still `impl` (a provider that steps
// down before it is destroyed).
template <class T>
void Withdraw(Component& owner, T* impl) {
    owner.scene().services().Withdraw<T>(impl);
}

}  // namespace Engine
