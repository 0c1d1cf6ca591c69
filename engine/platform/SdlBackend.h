#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Backend.h"
#include "engine/platform/Lifecycle.h"

namespace Engine {

class RenderSystem;

// The desktop backend: an SDL2 window with a GL 3.3 core (or ES 3.0) context, events
// (keys, pointer, touches, game controllers) into Engine::Input, vsync plus frame pacing,
// PNG screenshots.
class SdlBackend : public Backend {
public:
    struct Options {
        int width = 540;  // window size in window pixels (portrait by default)
        int height = 960;
        bool fullscreen = false;
        int fps = 60;  // frame pacing target; 0 paces by vsync only
        bool vsync = true;
        int msaaSamples = 4;  // tried first; falls back to no multisampling
        bool hidden = false;  // no visible window (tests)
        // Keep a copy of each frame as it is presented, so SaveScreenshot also
        // works after EndFrame (costs one framebuffer copy per frame).
        bool captureFrames = false;
        // Every frame is 1/fps of game time whatever the wall clock says, so a scripted run
        // plays the same on a busy machine (recordings, tests).
        bool fixedStep = false;
        // An OpenGL ES 3.0 context, as on a phone, instead of desktop GL 3.3 core.
        bool gles = false;
        std::string title = "Torvella";
    };

    // Null with a clear message in `error` when the window or the GL context
    // cannot be created (no display, no GL 3.3 or ES 3.0): the caller then suggests --headless.
    static std::unique_ptr<SdlBackend> Create(const Options& options, std::string* error = nullptr);
    ~SdlBackend() override;

    bool PumpEvents(Input& input) override;
    // Measured time since the previous frame, clamped to (0, 0.1]; 1/fps with fixedStep.
    double NextFrameTime() override;
    // Swaps buffers and sleeps to keep to the requested frame rate.
    void EndFrame() override;
    bool HasWindow() const override { return true; }
    // Saves the frame just drawn: before EndFrame from the back buffer; after
    // it from the copy kept with captureFrames (without it: false and a log line).
    bool SaveScreenshot(const std::string& path) override;
    void SetCaptureFrames(bool capture) { captureFrames_ = capture; }

    // Makes the renderer draw into this window (and frees its GL objects when the backend goes).
    void AttachRenderer(RenderSystem& renderer);
    // Loses the GL context and makes a new one on the same window, as a phone does when
    // the app's surface goes and comes back: everything holding GL objects lets go first
    // and rebuilds from its own data on the next frame. Posts SurfaceLost, then
    // SurfaceRestored once the new context is current. False (drawing stays off, one
    // error line) when no new context can be made.
    bool ResetSurface();
    // Where the window's focus, minimise and app events go (the platform's queue).
    void SetLifecycleQueue(LifecycleQueue* queue) { lifecycle_ = queue; }

    glm::ivec2 WindowSize() const;
    glm::ivec2 DrawableSize() const;
    void SetFullscreen(bool fullscreen);
    bool fullscreen() const { return fullscreen_; }
    int msaaSamples() const { return msaa_; }
    bool vsyncActive() const { return vsync_; }

    // RGBA rows top to bottom of what is on screen; false without a frame.
    bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height);

private:
    SdlBackend() = default;

    struct Impl;
    std::unique_ptr<Impl> impl_;
    bool fullscreen_ = false;
    int msaa_ = 0;
    bool vsync_ = false;
    int fps_ = 60;
    bool fixedStep_ = false;
    bool captureFrames_ = false;
    bool captured_ = false;
    double lastFrame_ = 0;
    double nextDeadline_ = 0;
    RenderSystem* renderer_ = nullptr;
    LifecycleQueue* lifecycle_ = nullptr;
};

}  // namespace Engine
