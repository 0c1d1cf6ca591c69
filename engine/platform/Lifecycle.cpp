/*
 * Carries app events from any thread to components on the main thread. Post appends to a locked
 * list; at the start of a frame OnInput takes the whole list and hands each event to Deliver.
 * Deliver updates the focus and background state before calling listeners, so one that asks
 * HasFocus sees the new value.
 */
#include "engine/platform/Lifecycle.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace Engine {

std::string_view LifecycleEventName(LifecycleEvent event) {
    switch (event) {
        case LifecycleEvent::FocusLost:
            return "focus lost";
        case LifecycleEvent::FocusGained:
            return "focus gained";
        case LifecycleEvent::EnteredBackground:
            return "entered background";
        case LifecycleEvent::EnteredForeground:
            return "entered foreground";
        case LifecycleEvent::SurfaceLost:
            return "surface lost";
        case LifecycleEvent::SurfaceRestored:
            return "surface restored";
        case LifecycleEvent::LowMemory:
            return "low memory";
    }
    return "unknown";
}

void LifecycleQueue::Post(LifecycleEvent event) {
    if (onPost) onPost(event);
    std::lock_guard lock(mutex_);
    pending_.push_back(event);
}

std::vector<LifecycleEvent> LifecycleQueue::Take() {
    std::lock_guard lock(mutex_);
    // Leaves the list empty and frees the lock before delivery, so a listener may post; that event
    // waits for the next Take.
    return std::exchange(pending_, {});
}

void Lifecycle::Listen(Component& owner, Listener listener) {
    listeners_.push_back(Entry{Weak<Component>(&owner), std::move(listener)});
}

void Lifecycle::Deliver(LifecycleEvent event) {
    switch (event) {
        case LifecycleEvent::FocusLost:
            focused_ = false;
            break;
        case LifecycleEvent::FocusGained:
            focused_ = true;
            break;
        case LifecycleEvent::EnteredBackground:
            background_ = true;
            break;
        case LifecycleEvent::EnteredForeground:
            background_ = false;
            break;
        default:
            break;
    }
    Log::Info("App " + std::string(LifecycleEventName(event)));
    // Listeners added during delivery hear the next event, not this one.
    const size_t count = listeners_.size();
    // Goes by index because Listen may reallocate the list during a call. The second bound covers
    // a nested Deliver, whose clean-up can shorten it.
    for (size_t i = 0; i < count && i < listeners_.size(); ++i) {
        Component* owner = listeners_[i].owner.Get();
        if (owner && listeners_[i].listener) {
            // Called through a copy, since growth of the list would destroy the function while it
            // runs.
            Listener call = listeners_[i].listener;
            call(event);
        }
    }
    // Entries of destroyed owners go only after the loop, so its indexes do not shift.
    std::erase_if(listeners_, [](const Entry& e) { return !e.owner.Get(); });
}

void Lifecycle::OnInput() {
    for (LifecycleEvent e : queue_.Take()) Deliver(e);
}

}  // namespace Engine
