#pragma once
#include <cstdint>
#include <functional>

namespace Engine {

class Backend;
class Input;
class Scene;

// The frame loop: pump events, run one scene frame, end the frame on the
// backend. Stops on a quit request (window, signal), after maxFrames, or when
// the per-frame callback says so.
class App {
public:
    App(Scene& scene, Backend& backend, Input& input) : scene_(scene), backend_(backend), input_(input) {}

    // Called after each frame with the frame number; return false to stop.
    std::function<bool(uint64_t)> afterFrame;
    // Called before each frame, after events were pumped (scripts feed input here).
    std::function<void(uint64_t)> beforeFrame;

    // Returns the number of frames run.
    uint64_t Run(uint64_t maxFrames = 0);
    void RequestQuit() { quit_ = true; }

    // SIGINT and SIGTERM end the loop cleanly (destroy callbacks still run), also while
    // a store statement runs: that statement is interrupted. Install them before the
    // store is opened.
    static void InstallSignalHandlers();
    static bool SignalReceived();

private:
    Scene& scene_;
    Backend& backend_;
    Input& input_;
    bool quit_ = false;
};

}  // namespace Engine
