/*
 * Turns enabling, activation and destruction into ordered lifecycle hooks, and hands routines and
 * delayed calls to the scene's scheduler with this component as their owner. RefreshActive
 * compares the wanted state with live_ and runs DoEnable or DoDisable only when they differ.
 * Drivers set their flag before calling the hook, so code inside the hook already sees the new
 * state.
 */
#include "engine/core/Component.h"

#include "engine/core/Scene.h"

namespace Engine {

Component::~Component() = default;

Transform& Component::transform() const {
    return gameObject_->transform();
}
Scene& Component::scene() const {
    return gameObject_->scene();
}
Time& Component::time() const {
    return gameObject_->scene().time();
}

bool Component::isActiveAndEnabled() const {
    return live_;
}

// The choice is kept while the object is inactive and applied by a later RefreshActive.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!destroyed_) RefreshActive();
}

void Component::RefreshActive() {
    if (destroyed_ || !gameObject_) return;
    bool active = gameObject_->activeInHierarchy();
    if (active && !awoken_) DoAwake();
    // Awake runs arbitrary code and may have ended in DoDestroy. enabled_ is read after it, so a
    // component that disables itself there skips OnEnable.
    if (destroyed_) return;
    bool want = active && enabled_;
    if (want && !live_)
        DoEnable();
    else if (!want && live_)
        DoDisable();
}

void Component::DoAwake() {
    awoken_ = true;
    Awake();
}

void Component::DoEnable() {
    live_ = true;
    // Asked for again on each enabling until Start has run.
    if (!started_) scene().NotePendingStart(this);
    OnEnable();
}

void Component::DoDisable() {
    live_ = false;
    // Only routines stop here; delayed calls survive disabling.
    scene().scheduler().StopAll(this);
    OnDisable();
}

void Component::DoStart() {
    started_ = true;
    Start();
}

void Component::DoDestroy() {
    if (destroyed_) return;
    if (live_) DoDisable();
    // Set before OnDestroy, so Invoke refuses new calls from inside it.
    destroyed_ = true;
    Scene& s = scene();
    s.scheduler().StopAll(this);
    s.scheduler().CancelAllInvokes(this);
    // A component that never woke gets no OnDestroy.
    if (awoken_) OnDestroy();
    // OnDestroy may have started something: drop it too.
    s.scheduler().StopAll(this);
    s.scheduler().CancelAllInvokes(this);
    s.Unregister(this);
}

void Component::DispatchCollisionEnter(const Collision& c) {
    if (live_) OnCollisionEnter(c);
}

void Component::DispatchTriggerEnter(Collider& other) {
    if (live_) OnTriggerEnter(other);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // Like the usual engines: an inactive component cannot start routines.
    if (!live_ || destroyed_) return {};
    return scene().scheduler().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    scene().scheduler().Stop(handle);
}
void Component::StopAllRoutines() {
    scene().scheduler().StopAll(this);
}

void Component::Invoke(std::string_view name, float seconds, std::function<void()> call) {
    // Unlike StartRoutine, this works on a disabled component.
    if (destroyed_) return;
    scene().scheduler().Invoke(this, name, seconds, -1.0, std::move(call));
}

void Component::InvokeRepeating(std::string_view name, float seconds, float repeatRate, std::function<void()> call) {
    if (destroyed_) return;
    scene().scheduler().Invoke(this, name, seconds, repeatRate, std::move(call));
}

void Component::CancelInvoke(std::string_view name) {
    scene().scheduler().CancelInvoke(this, name);
}
void Component::CancelInvoke() {
    scene().scheduler().CancelAllInvokes(this);
}
bool Component::IsInvoking(std::string_view name) const {
    return scene().scheduler().IsInvoking(this, name);
}
bool Component::IsInvoking() const {
    return scene().scheduler().IsInvoking(this);
}

}  // namespace Engine
