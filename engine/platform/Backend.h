#pragma once
#include <string>

namespace Engine {

class Input;
class Scene;

// What the frame loop runs on: the SDL window backend (window, GL, sound
// device) or the headless one (fixed frame time, nothing drawn).
class Backend {
public:
    virtual ~Backend() = default;
    // Moves pending platform events into the input state; false when the
    // platform asked to quit (window closed).
    virtual bool PumpEvents(Input& input) = 0;
    // Real seconds the next frame covers. Headless: the fixed frame time.
    virtual double NextFrameTime() = 0;
    // After the frame was simulated and rendered: swap buffers, pace.
    virtual void EndFrame() {}
    virtual bool HasWindow() const { return false; }
    // Saves what is on screen as a PNG; false (with a log line) when it cannot.
    virtual bool SaveScreenshot(const std::string& /*path*/) { return false; }
};

// Fixed frame time, no window. With `realtime` it sleeps so frames follow the
// wall clock (for watching a headless game, e.g. with sound).
class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(double fps = 60.0, bool realtime = false);
    bool PumpEvents(Input& input) override;
    double NextFrameTime() override { return frameTime_; }
    void EndFrame() override;

private:
    double frameTime_;
    bool realtime_;
    double nextDeadline_ = 0;
};

}  // namespace Engine
