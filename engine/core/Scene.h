#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"

namespace Engine {

class Component;

// Owns the scene objects, the scheduler, the time and the engine systems of
// one game, and runs the frame in this order:
//   input; physics steps (FixedUpdate, world step with contact callbacks,
//   routines waiting for a step); Update; routines waiting for a frame, time
//   or condition; delayed calls; LateUpdate; tweens; render; routines waiting
//   for the end of frame; destruction; work queued from other threads.
// Components created during a frame get Start before their first Update.
class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    // Destruction completes at the end of the frame (or at once between frames
    // when called outside Frame, e.g. in tests, after DestroyPending()).
    void Destroy(GameObject* object);
    void Destroy(Component* component);
    void DestroyPending();

    // First object with this name (active or not), searching in creation order.
    GameObject* Find(std::string_view name) const;
    std::vector<GameObject*> Roots() const;
    size_t ObjectCount() const { return objects_.size(); }
    template <class T>
    T* FindComponent() const {
        for (const auto& o : objects_)
            if (o)
                if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    // Templates: named factories of scene objects.
    using TemplateFactory = std::function<GameObject*(Scene&, Transform* parent)>;
    void RegisterTemplate(const std::string& name, TemplateFactory factory);
    bool HasTemplate(std::string_view name) const;
    GameObject* Instantiate(std::string_view templateName, Transform* parent = nullptr);

    template <class T, class... Args>
    T* AddSystem(Args&&... args) {
        auto sys = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = sys.get();
        systemIndex_[std::type_index(typeid(T))] = raw;
        systems_.push_back(std::move(sys));
        return raw;
    }
    template <class T>
    T* GetSystem() const {
        auto it = systemIndex_.find(std::type_index(typeid(T)));
        return it == systemIndex_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // One frame of `unscaledDt` real seconds.
    void Frame(double unscaledDt);

    Time& time() { return time_; }
    const Time& time() const { return time_; }
    // The services the scene's features provide to each other (see Services).
    Services& services() { return services_; }
    const Services& services() const { return services_; }

    // The scene that static accessors (a manager's `instance`, Singleton<T>::Instance(),
    // the event bus) resolve through: the scene running a frame or being torn down, or
    // one made current by a CurrentScope; otherwise the most recently created scene still
    // alive on this thread. Null on threads that made no scene.
    static Scene* Current();
    class CurrentScope {
    public:
        explicit CurrentScope(Scene& scene);
        ~CurrentScope();
        CurrentScope(const CurrentScope&) = delete;
        CurrentScope& operator=(const CurrentScope&) = delete;

    private:
        Scene* previous_;
    };
    Scheduler& scheduler() { return scheduler_; }
    bool inFrame() const { return inFrame_; }

    // A part of the scene built behind a loading screen, over several frames: what wakes
    // while the hold collects (Awake and OnEnable run, so builders can wire things up)
    // waits with Start, and so with every per-frame hook, until the hold is released.
    // Releasing (or destroying the hold) lets them start on the next pass.
    class StartHold {
    public:
        explicit StartHold(Scene& scene) : scene_(scene) {}
        ~StartHold() { Release(); }
        StartHold(const StartHold&) = delete;
        StartHold& operator=(const StartHold&) = delete;

        // Runs `build`; components that become due for Start meanwhile are held.
        void Collect(const std::function<void()>& build);
        void Release();
        bool released() const { return released_; }
        // Components held now (destroyed ones not counted).
        size_t HeldCount() const;

    private:
        friend class Scene;
        Scene& scene_;
        std::vector<Weak<Component>> held_;
        bool released_ = false;
    };

    // Called when any component of any scene is destroyed (the event bus
    // drops that owner's subscriptions this way).
    static int AddComponentDestroyListener(std::function<void(Component*)> listener);
    static void RemoveComponentDestroyListener(int id);

    // Hook lists; driven by the scene.
    enum Hook { HookUpdate = 0, HookFixedUpdate = 1, HookLateUpdate = 2, HookInputUpdate = 3, HookCount = 4 };

private:
    friend class GameObject;
    friend class Component;

    void Register(Component* c);
    void Unregister(Component* c);
    void NotePendingStart(Component* c);
    static void SetStartHeld(Component* c, bool held);
    void RunPendingStarts();
    void RunHook(Hook hook);
    void DestroyNow(GameObject* object);
    void CollectDestroy(GameObject* object, std::vector<GameObject*>& out);
    void TearDown();
    void CompactObjects();

    Time time_;
    Scheduler scheduler_;
    Services services_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> hooks_[HookCount];
    int hookDepth_[HookCount] = {0, 0, 0, 0};
    bool hookDirty_[HookCount] = {false, false, false, false};
    std::vector<Component*> pendingStart_;
    std::vector<Weak<GameObject>> destroyObjects_;
    std::vector<Weak<Component>> destroyComponents_;
    std::map<std::string, TemplateFactory, std::less<>> templates_;
    std::vector<std::unique_ptr<SceneSystem>> systems_;
    std::map<std::type_index, SceneSystem*> systemIndex_;
    StartHold* collecting_ = nullptr;
    bool inFrame_ = false;
    bool objectsDirty_ = false;
    bool tearingDown_ = false;
};

}  // namespace Engine
