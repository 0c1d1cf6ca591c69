#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace Engine {

class GameObject;
class Transform;
class Scene;
class Time;
struct Collision;
class Collider;

// Base of every behaviour on a scene object. The scene calls non-virtual
// drivers that do the bookkeeping and then these hooks, which do nothing by
// default: a component never has to call its base.
//
// Lifecycle: Awake once when the object is first active; OnEnable each time
// it becomes enabled and active; Start once before its first InputUpdate,
// FixedUpdate or Update; OnDisable when disabled, deactivated or before destruction;
// OnDestroy once at the end of the frame in which it was destroyed.
//
// Routines started on a component are owned by it: they stop when it is
// disabled (itself or its object) and are freed when it is destroyed.
// Delayed calls by name live until cancelled, run, or the owner is destroyed.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Scene& scene() const;
    Time& time() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Routines.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Delayed calls by name, keyed by (this component, name), in scaled seconds.
    // A second Invoke with the same name adds another pending call, like the
    // usual engine semantics; CancelInvoke(name) drops them all.
    void Invoke(std::string_view name, float seconds, std::function<void()> call);
    void InvokeRepeating(std::string_view name, float seconds, float repeatRate, std::function<void()> call);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    template <class T>
    T* GetComponent() const;

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The base versions of the four per-frame hooks note that they were not
    // overridden, and the scene stops calling them: a resting block that has
    // no Update costs nothing per frame.
    virtual void Update() { unusedHooks_ |= 1u; }
    virtual void FixedUpdate() { unusedHooks_ |= 2u; }
    virtual void LateUpdate() { unusedHooks_ |= 4u; }
    // Once per frame right after input is read, before the physics steps: where a
    // press turns into an action, so the action already moves things in this
    // frame's steps.
    virtual void InputUpdate() { unusedHooks_ |= 8u; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnTriggerEnter(Collider&) {}

private:
    friend class GameObject;
    friend class Scene;
    friend class PhysicsWorld;

    // Drivers.
    void DoAwake();
    void DoEnable();
    void DoDisable();
    void DoStart();
    void DoDestroy();
    void RefreshActive();

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool live_ = false;  // OnEnable has run without a matching OnDisable
    bool destroyed_ = false;
    bool startHeld_ = false;  // woke under a Scene::StartHold not yet released
    int hookSlot_[4] = {-1, -1, -1, -1};
    int pendingStartSlot_ = -1;  // index in the scene's pending-Start list
    unsigned unusedHooks_ = 0;

public:
    // For the physics layer: dispatch contact hooks through the drivers.
    void DispatchCollisionEnter(const Collision& c);
    void DispatchTriggerEnter(Collider& other);
};

}  // namespace Engine

#include "engine/core/GameObject.h"

namespace Engine {
template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
}  // namespace Engine
