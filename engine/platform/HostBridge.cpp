/*
 * Holds a host that only records what it is sent, and the hop that carries a real host's messages
 * to the main thread. HostListening gives the bridge a callback with a weak pointer to shared
 * state, which is checked when a message arrives and again when its queued task runs.
 */
#include "engine/platform/HostBridge.h"

#include <atomic>

#include "engine/core/MainThreadQueue.h"

namespace Engine {

void NullHostBridge::Send(std::string_view message) {
    std::lock_guard lock(mutex_);
    sent_.emplace_back(message);
}

void NullHostBridge::SetListener(Listener listener) {
    std::lock_guard lock(mutex_);
    listener_ = std::move(listener);
}

std::vector<std::string> NullHostBridge::Sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

bool NullHostBridge::Answer(const std::string& message) {
    Listener listener;
    {
        std::lock_guard lock(mutex_);
        // Copied so the call happens outside the lock; a listener that calls Send or SetListener
        // would otherwise deadlock.
        listener = listener_;
    }
    if (!listener) return false;
    listener(message);
    return true;
}

struct HostListening::Shared {
    std::function<void(const std::string&)> onMainThread;
    std::atomic<bool> alive{true};
};

HostListening::HostListening(HostBridge& bridge, std::function<void(const std::string&)> onMainThread)
    : bridge_(bridge), shared_(std::make_shared<Shared>()) {
    // Set before SetListener, since the host may call from its thread straight away.
    shared_->onMainThread = std::move(onMainThread);
    std::weak_ptr<Shared> weak = shared_;
    bridge_.SetListener([weak](std::string message) {
        // Host thread: only queue. The main thread checks again, since the listening
        // object may go between the two.
        auto shared = weak.lock();
        if (!shared || !shared->alive) return;
        MainThreadQueue::Main().Post([weak, message = std::move(message)] {
            auto live = weak.lock();
            if (live && live->alive && live->onMainThread) live->onMainThread(message);
        });
    });
}

HostListening::~HostListening() {
    // Cleared first, so messages that arrive while the listener is being removed are dropped. The
    // bridge must still exist here.
    shared_->alive = false;
    bridge_.SetListener({});
}

}  // namespace Engine
