#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "framework/utility/TypeName.h"

namespace Zentrova::Framework::Utility {

// Base of scene-wide manager components; T is the deriving class.
//
// The first T component of a scene to wake up becomes that scene's instance (a service
// of the scene, cleared when it is destroyed) and runs AwakeSingleton(); any later T
// stays in the scene and keeps its own per-frame hooks but is never registered and never
// runs AwakeSingleton(). Managers put their set-up in AwakeSingleton(): Awake is taken
// by the registration and cannot be overridden.
//
// Instance() answers the instance of the current scene (Engine::Scene::Current()) and
// creates one on demand there, on an object named "Singleton" + TypeName(), with a
// warning. It answers nullptr (and logs an error) only when there is no scene at all.
// TypeName() is T's full C++ name; a manager may declare its own static TypeName() to
// change it.
template <class T>
class Singleton : public Engine::Component {
public:
    static T* Instance() {
        Engine::Scene* scene = Engine::Scene::Current();
        if (!scene) {
            Engine::Log::Error("Singleton of type " + T::TypeName() + " requested with no current scene");
            return nullptr;
        }
        if (T* live = scene->services().Get<T>()) return live;
        const std::string name = T::TypeName();
        Engine::Log::Warning("Singleton instantiated of type " + name);
        Engine::GameObject* object = scene->CreateObject("Singleton" + name);
        T* created = object->AddComponent<T>();
        // AddComponent woke it; a component added to an inactive object would not be.
        if (!scene->services().Get<T>()) scene->services().Provide<T>(created, created);
        object->DontDestroyOnLoad();
        return created;
    }

    // Whether the current scene has a registered instance. Never creates one, so
    // destruction handlers can ask it while the scene is torn down.
    static bool InstanceExists() { return Engine::FindService<T>() != nullptr; }

    static std::string TypeName() { return ReadableTypeName<T>(); }

protected:
    virtual void AwakeSingleton() {}

    void Awake() final {
        if (scene().services().template Get<T>()) return;
        Engine::Provide<T>(*this, static_cast<T*>(this));
        if (!transform().parent()) gameObject().DontDestroyOnLoad();
        AwakeSingleton();
    }
};

}  // namespace Zentrova::Framework::Utility
