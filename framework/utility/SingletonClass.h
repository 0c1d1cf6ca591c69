#pragma once
#include "engine/core/Scene.h"

namespace Zentrova::Framework::Utility {

// The single instance of a plain (non-component) class T per scene, made with T's
// default constructor on first access and owned by the current scene's services
// (Engine::Scene::Current()), so it lives exactly as long as the scene and two scenes
// never share one. Code that runs with no scene at all (tools) gets one process-wide
// instance that is never freed.
template <class T>
class SingletonClass {
public:
    static T& Instance() {
        if (Engine::Scene* scene = Engine::Scene::Current()) return scene->services().Own<T>();
        if (!Outside()) Outside() = new T();
        return *Outside();
    }
    // Whether the current scene has made its instance; never creates it.
    static bool InstanceExists() {
        Engine::Scene* scene = Engine::Scene::Current();
        return scene ? scene->services().Get<T>() != nullptr : Outside() != nullptr;
    }

protected:
    SingletonClass() = default;
    ~SingletonClass() = default;

private:
    static T*& Outside() {
        static T* instance = nullptr;
        return instance;
    }
};

}  // namespace Zentrova::Framework::Utility
