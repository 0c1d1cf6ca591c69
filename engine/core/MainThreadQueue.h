#pragma once
#include <functional>
#include <mutex>
#include <vector>

namespace Engine {

// Hands work from other threads (host answers, finished saves, HTTP results)
// to the main thread, which runs it at the end of a frame. The one place
// where threads meet: game code takes no locks.
class MainThreadQueue {
public:
    static MainThreadQueue& Main();

    void Post(std::function<void()> work);
    // Runs everything posted so far; work posted while draining waits for the next drain.
    size_t Drain();
    size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

}  // namespace Engine
