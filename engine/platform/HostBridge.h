#pragma once
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class Scene;

// The native host's side of the game: the game sends it text messages (the ads commands)
// and it answers through a listener, which it calls on its own thread. A phone fills
// this by the host activity; the desktop by a host of our own.
class HostBridge {
public:
    using Listener = std::function<void(std::string message)>;
    virtual ~HostBridge() = default;
    // Hands one message to the host and returns at once; answers come to the listener.
    virtual void Send(std::string_view message) = 0;
    // The one listener; an empty one stops listening. The host may call the listener it
    // had until SetListener returns, never after.
    virtual void SetListener(Listener listener) = 0;
    // A host that shows its own pages in the game's window (the desktop's ads and privacy
    // page) puts the part that draws them into the scene here; the platform calls it
    // when it is attached to a scene. Most hosts draw nothing of their own.
    virtual void JoinScene(Scene& scene) { (void)scene; }
};

// No host: messages are recorded and never answered.
class NullHostBridge final : public HostBridge {
public:
    void Send(std::string_view message) override;
    void SetListener(Listener listener) override;
    std::vector<std::string> Sent() const;
    // Calls the listener as the host would (from any thread); false without one.
    bool Answer(const std::string& message);

private:
    mutable std::mutex mutex_;
    std::vector<std::string> sent_;
    Listener listener_;
};

// Listens to a host bridge and hands each message to `onMainThread` on the main thread,
// through the engine's main-thread queue. Messages that arrive after the listening object
// is destroyed (or are still queued then) are dropped, so a late answer never reaches a
// game that is gone.
class HostListening {
public:
    HostListening(HostBridge& bridge, std::function<void(const std::string&)> onMainThread);
    ~HostListening();
    HostListening(const HostListening&) = delete;
    HostListening& operator=(const HostListening&) = delete;

private:
    struct Shared;
    HostBridge& bridge_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace Engine
