#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"
#include "framework/utility/SceneContext.h"
#include "framework/utility/TypeName.h"

namespace Zentrova::Framework::Utility {

// Base of scene-wide manager components; T is the deriving class.
//
// The first T component to wake up registers itself as the instance and runs
// AwakeSingleton(); any later T stays in the scene and keeps its own per-frame hooks
// but is never registered and never runs AwakeSingleton(). Managers put their set-up
// in AwakeSingleton(): Awake is taken by the registration and cannot be overridden.
//
// Instance() creates a manager on demand in SceneContext::Current(), on an object
// named "Singleton" + TypeName(), with a warning. It answers nullptr (and logs an
// error) only when no scene has been made current. TypeName() is T's full C++ name; a
// manager may declare its own static TypeName() to change it.
template <class T>
class Singleton : public Engine::Component {
public:
    static T* Instance() {
        if (T* live = instance.Get()) return live;
        const std::string name = T::TypeName();
        Engine::Scene* scene = SceneContext::Current();
        if (!scene) {
            Engine::Log::Error("Singleton of type " + name + " requested with no current scene");
            return nullptr;
        }
        Engine::Log::Warning("Singleton instantiated of type " + name);
        Engine::GameObject* object = scene->CreateObject("Singleton" + name);
        T* created = object->AddComponent<T>();
        instance = created;
        object->DontDestroyOnLoad();
        return created;
    }

    // Whether a registered instance still exists. Never creates one, so destruction
    // handlers can ask it while the scene is torn down.
    static bool InstanceExists() { return static_cast<bool>(instance); }

    static std::string TypeName() { return ReadableTypeName<T>(); }

protected:
    virtual void AwakeSingleton() {}

    void Awake() final {
        if (instance) return;
        instance = static_cast<T*>(this);
        if (!transform().parent()) gameObject().DontDestroyOnLoad();
        AwakeSingleton();
    }

private:
    static inline Engine::Weak<T> instance;
};

}  // namespace Zentrova::Framework::Utility
