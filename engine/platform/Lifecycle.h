#pragma once
#include <functional>
#include <mutex>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/SceneSystem.h"

namespace Engine {

class Component;

// What the operating system tells a running app about itself.
enum class LifecycleEvent {
    FocusLost,
    FocusGained,
    EnteredBackground,  // minimised, or another app in front
    EnteredForeground,
    SurfaceLost,      // the GL context and everything in it is gone
    SurfaceRestored,  // a new context: rebuild GL objects
    LowMemory,
};
std::string_view LifecycleEventName(LifecycleEvent event);

// Lifecycle events as the platform sees them: posted from any thread, taken by the
// scene's Lifecycle system on the main thread.
class LifecycleQueue {
public:
    // Hears every event as it is posted (a recording of the game), on the posting thread.
    std::function<void(LifecycleEvent)> onPost;

    void Post(LifecycleEvent event);
    std::vector<LifecycleEvent> Take();

private:
    std::mutex mutex_;
    std::vector<LifecycleEvent> pending_;
};

// Delivers the platform's lifecycle events to listeners at the start of a frame (the
// input stage), in the order they happened. A listener belongs to a component and ends
// with it. Also remembers the state: whether the app has focus and is in the foreground.
class Lifecycle : public SceneSystem {
public:
    using Listener = std::function<void(LifecycleEvent)>;
    explicit Lifecycle(LifecycleQueue& queue) : queue_(queue) {}

    void Listen(Component& owner, Listener listener);
    bool HasFocus() const { return focused_; }
    bool InBackground() const { return background_; }

    // Delivers at once (tests, and the platform's own thread-free sources).
    void Deliver(LifecycleEvent event);
    void OnInput() override;

private:
    struct Entry {
        Weak<Component> owner;
        Listener listener;
    };
    LifecycleQueue& queue_;
    std::vector<Entry> listeners_;
    bool focused_ = true;
    bool background_ = false;
};

}  // namespace Engine
