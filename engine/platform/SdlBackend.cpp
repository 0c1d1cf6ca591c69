/*
 * Owns the SDL window and its GL context, and runs the frame around them. Create builds everything
 * or returns null. After that a frame goes through PumpEvents, NextFrameTime, drawing and
 * EndFrame, which keeps an optional copy, swaps and sleeps. ReadPixels takes the back buffer or
 * that copy, depending on whether Graphics reports a frame drawn since the last present.
 * ResetSurface replaces the context under the same window, so whatever belongs to a context is
 * dropped and made again there.
 */
#include "engine/platform/SdlBackend.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/Input.h"
#include "engine/platform/SdlControllers.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderSystem.h"

namespace Engine {

namespace {
// The counter starts at an arbitrary point, so only the difference between two readings means
// anything.
double NowSeconds() {
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// Works on keycodes, so letters follow the player's keyboard layout and not the physical key
// position. Both Enter keys give Return, and a key without a case gives Unknown, which PumpEvents
// still feeds to Input.
Key MapKey(SDL_Keycode k) {
    switch (k) {
        case SDLK_SPACE:
            return Key::Space;
        case SDLK_LSHIFT:
            return Key::LeftShift;
        case SDLK_ESCAPE:
            return Key::Escape;
        case SDLK_AC_BACK:
            return Key::Back;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return Key::Return;
        case SDLK_F11:
            return Key::F11;
        case SDLK_F12:
            return Key::F12;
        case SDLK_LEFT:
            return Key::Left;
        case SDLK_RIGHT:
            return Key::Right;
        case SDLK_UP:
            return Key::Up;
        case SDLK_DOWN:
            return Key::Down;
        case SDLK_p:
            return Key::P;
        case SDLK_m:
            return Key::M;
        default:
            return Key::Unknown;
    }
}
}  // namespace

// Keeps the SDL and GL types out of the header. The fingers map turns SDL's finger ids into small
// numbers for Input. The capture objects belong to the current context, and captureSize is the
// size their storage was last allocated for.
struct SdlBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::map<SDL_FingerID, int> fingers;
    GLuint captureFbo = 0, captureColor = 0;
    glm::ivec2 captureSize{0, 0};
    int nextFinger = 0;
    bool ownsVideo = false;
    std::unique_ptr<SdlControllers> controllers;
};

std::unique_ptr<SdlBackend> SdlBackend::Create(const Options& options, std::string* error) {
    auto fail = [&](const std::string& message) -> std::unique_ptr<SdlBackend> {
        if (error) *error = message;
        Log::Error(message);
        return nullptr;
    };
    // The app's own SIGINT/SIGTERM handlers end the loop cleanly; SDL's would replace them.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A failure here returns before a backend exists, so no destructor runs and no
    // SDL_QuitSubSystem is called for a start that did not succeed.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return fail(std::string("Cannot open a window: ") + SDL_GetError());

    // The constructor is private, so make_unique cannot reach it. From here on an early return
    // destroys b, and the destructor frees whatever has been made so far.
    std::unique_ptr<SdlBackend> b(new SdlBackend());
    b->impl_ = std::make_unique<Impl>();
    b->impl_->ownsVideo = true;
    // A negative rate becomes 0, which turns the sleep in EndFrame off.
    b->fps_ = std::max(options.fps, 0);
    b->fixedStep_ = options.fixedStep;

    int w = options.width > 0 ? options.width : 540;
    int h = options.height > 0 ? options.height : 960;
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                   (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;

    // Multisampling first; a display that cannot give it gets a plain framebuffer.
    std::string lastError;
    // With msaaSamples 4 this tries 4 and then 0. The attributes are set again in each round,
    // before the window is made, because SDL chooses the window's pixel format from them.
    for (int samples : {std::max(options.msaaSamples, 0), 0}) {
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, options.gles ? 0 : 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK,
                            options.gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        b->impl_->window =
            SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (!b->impl_->window) {
            lastError = SDL_GetError();
            continue;
        }
        b->impl_->context = SDL_GL_CreateContext(b->impl_->window);
        if (b->impl_->context) {
            int got = 0;
            SDL_GL_GetAttribute(SDL_GL_MULTISAMPLESAMPLES, &got);
            // The driver may grant another sample count than the one asked for, so the count it
            // reports is kept.
            b->msaa_ = samples > 0 ? got : 0;
            break;
        }
        lastError = SDL_GetError();
        // The window was made for the multisampled format, so it has to go too before the next
        // round asks for a plain one.
        SDL_DestroyWindow(b->impl_->window);
        b->impl_->window = nullptr;
        // A plain framebuffer was already refused, so a second identical try is skipped when no
        // multisampling was requested.
        if (samples == 0) break;
    }
    const char* wanted = options.gles ? "OpenGL ES 3.0" : "OpenGL 3.3";
    if (!b->impl_->window || !b->impl_->context)
        return fail(std::string("Cannot create a window with an ") + wanted + " context: " + lastError);
    const int version = epoxy_gl_version();
    // epoxy gives the version as major times ten plus minor: 3.1 is 31, below the 33 needed on the
    // desktop, and the message splits it back into "3.1". The first test is true when the kind of
    // GL is not the one asked for, either way round.
    if (epoxy_is_desktop_gl() == options.gles || version < (options.gles ? 30 : 33))
        return fail(std::string("The driver offers ") + (epoxy_is_desktop_gl() ? "OpenGL " : "OpenGL ES ") +
                    std::to_string(version / 10) + "." + std::to_string(version % 10) + "; " + wanted + " is needed");
    Graphics::SetProfile(options.gles ? Graphics::Profile::Es30 : Graphics::Profile::Core33);

    // Controllers come and go while the game runs; the south button taps, east is Back.
    b->impl_->controllers = std::make_unique<SdlControllers>();

    // Remembers whether the driver accepted the swap interval. ResetSurface asks for it again on a
    // new context only if it did.
    b->vsync_ = SDL_GL_SetSwapInterval(1) == 0;
    b->fullscreen_ = options.fullscreen;
    b->captureFrames_ = options.captureFrames;
    // Comes after the context exists and its version has been checked, since this tells the rest
    // of the engine that GL calls may be made.
    Graphics::SetAvailable(true);
    glm::ivec2 d = b->DrawableSize();
    glViewport(0, 0, d.x, d.y);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Log::Info("Window " + std::to_string(w) + "x" + std::to_string(h) + ", drawable " + std::to_string(d.x) + "x" +
              std::to_string(d.y) + ", GL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
              (b->msaa_ ? ", MSAA " + std::to_string(b->msaa_) + "x" : ", no MSAA") +
              (b->vsync_ ? ", vsync" : ", no vsync"));
    return b;
}

// Undoes Create from the inside out: controllers, GL objects, context, window, and the video
// subsystem last, since each needs the ones after it. Each step checks its own handle, so a
// backend that Create gave up halfway is taken down the same way.
SdlBackend::~SdlBackend() {
    if (!impl_) return;
    impl_->controllers.reset();
    if (impl_->context) {
        // Everything holding GL objects lets go while the context is still current.
        Graphics::Release();
        if (impl_->captureFbo) glDeleteFramebuffers(1, &impl_->captureFbo);
        if (impl_->captureColor) glDeleteRenderbuffers(1, &impl_->captureColor);
        Graphics::SetAvailable(false);
        SDL_GL_DeleteContext(impl_->context);
    }
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlBackend::ResetSurface() {
    // Posting only queues the event. The GL objects are therefore released directly below, while
    // the old context can still delete them.
    if (lifecycle_) lifecycle_->Post(LifecycleEvent::SurfaceLost);
    if (impl_->context) {
        Graphics::Release();
        if (impl_->captureFbo) glDeleteFramebuffers(1, &impl_->captureFbo);
        if (impl_->captureColor) glDeleteRenderbuffers(1, &impl_->captureColor);
        Graphics::SetAvailable(false);
        SDL_GL_DeleteContext(impl_->context);
    }
    // The names died with the old context. Zero makes EndFrame create new ones, and keeps the
    // destructor from deleting unrelated objects that got the same numbers in the new context. The
    // kept frame is gone too, so captured_ is cleared.
    impl_->captureFbo = impl_->captureColor = 0;
    impl_->captureSize = {0, 0};
    captured_ = false;
    // The attributes the first context was made with still hold.
    impl_->context = SDL_GL_CreateContext(impl_->window);
    // On failure Graphics stays unavailable and SurfaceRestored is not posted.
    if (!impl_->context || SDL_GL_MakeCurrent(impl_->window, impl_->context) != 0) {
        Log::Error(std::string("The GL context could not be made again; drawing stays off: ") + SDL_GetError());
        return false;
    }
    if (vsync_) SDL_GL_SetSwapInterval(1);
    Graphics::SetAvailable(true);
    if (renderer_) renderer_->EnableGraphics([this] { return DrawableSize(); });
    Log::Info("The GL context was lost and made again");
    if (lifecycle_) lifecycle_->Post(LifecycleEvent::SurfaceRestored);
    return true;
}

// The renderer is remembered so that ResetSurface can enable it again. The callback captures this
// backend and the backend keeps a bare pointer, so neither may be used by the other once it is
// destroyed.
void SdlBackend::AttachRenderer(RenderSystem& renderer) {
    renderer_ = &renderer;
    renderer.EnableGraphics([this] { return DrawableSize(); });
}

glm::ivec2 SdlBackend::WindowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return {w, h};
}

// The size in real pixels, which GL calls need. On a high-density display it can exceed
// WindowSize: at a scale of 2, a 540x960 window has a 1080x1920 drawable.
glm::ivec2 SdlBackend::DrawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl_->window, &w, &h);
    return {w, h};
}

void SdlBackend::SetFullscreen(bool fullscreen) {
    // fullscreen_ changes only when the switch worked, so the F11 toggle in PumpEvents starts from
    // the real state.
    if (SDL_SetWindowFullscreen(impl_->window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Warning(std::string("Cannot switch full screen: ") + SDL_GetError());
        return;
    }
    fullscreen_ = fullscreen;
}

// Drains the whole queue even after a quit, so events behind it still reach Input. Positions are
// fed in window units, and SetScreenSize at the end supplies both sizes.
bool SdlBackend::PumpEvents(Input& input) {
    bool keepGoing = true;
    glm::ivec2 ws = WindowSize();
    glm::vec2 win(static_cast<float>(ws.x), static_cast<float>(ws.y));
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                input.FeedQuit();
                keepGoing = false;
                break;
            case SDL_WINDOWEVENT:
                // The close request counts whether or not a lifecycle queue is set; the other
                // window events matter only to that queue.
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
                    input.FeedQuit();
                    keepGoing = false;
                } else if (lifecycle_) {
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            lifecycle_->Post(LifecycleEvent::FocusLost);
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            lifecycle_->Post(LifecycleEvent::FocusGained);
                            break;
                        case SDL_WINDOWEVENT_MINIMIZED:
                            lifecycle_->Post(LifecycleEvent::EnteredBackground);
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                            lifecycle_->Post(LifecycleEvent::EnteredForeground);
                            break;
                        default:
                            break;
                    }
                }
                break;
            // What a phone's system says of the app (SDL passes them on there).
            case SDL_APP_WILLENTERBACKGROUND:
                if (lifecycle_) lifecycle_->Post(LifecycleEvent::EnteredBackground);
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                if (lifecycle_) lifecycle_->Post(LifecycleEvent::EnteredForeground);
                break;
            case SDL_APP_LOWMEMORY:
                if (lifecycle_) lifecycle_->Post(LifecycleEvent::LowMemory);
                break;

            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                // Touches arrive as finger events; SDL's synthetic mouse copy would tap twice.
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
                input.FeedPointer({static_cast<float>(e.button.x), static_cast<float>(e.button.y)},
                                  e.type == SDL_MOUSEBUTTONDOWN);
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                input.FeedPointerMove({static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // A finger gets the next free number on its first event and keeps it until it
                // lifts. Numbers are not reused: after fingers 0 and 1 lift, the next touch is 2,
                // even if SDL gives it an old id.
                auto it = impl_->fingers.find(e.tfinger.fingerId);
                if (it == impl_->fingers.end())
                    it = impl_->fingers.emplace(e.tfinger.fingerId, impl_->nextFinger++).first;
                int id = it->second;
                // Finger coordinates are 0..1 of the window.
                glm::vec2 p(e.tfinger.x * win.x, e.tfinger.y * win.y);
                auto phase = e.type == SDL_FINGERDOWN ? Input::Touch::Phase::Began
                             : e.type == SDL_FINGERUP ? Input::Touch::Phase::Ended
                                                      : Input::Touch::Phase::Moved;
                input.FeedTouch(id, p, phase);
                if (e.type == SDL_FINGERUP) impl_->fingers.erase(it);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                // The system repeats a held key, which would otherwise look like many presses and
                // make F11 flip back and forth.
                if (e.key.repeat) break;
                Key k = MapKey(e.key.keysym.sym);
                bool down = e.type == SDL_KEYDOWN;
                if (k == Key::F11 && down) SetFullscreen(!fullscreen_);
                input.FeedKey(k, down);
                break;
            }
            default:
                if (impl_->controllers) impl_->controllers->Handle(e, input);
                break;
        }
    }
    // Read again because the window may have changed size, for instance through F11, while the
    // events were handled.
    glm::ivec2 ds = DrawableSize();
    ws = WindowSize();
    input.SetScreenSize({static_cast<float>(ws.x), static_cast<float>(ws.y)},
                        {static_cast<float>(ds.x), static_cast<float>(ds.y)});
    return keepGoing;
}

double SdlBackend::NextFrameTime() {
    double now = NowSeconds();
    // The first call has no earlier frame to measure from and uses the nominal step, 1/60 s when
    // no rate is set. Later a stall of 2 s comes out as 0.1 s, and the lower bound keeps the step
    // above zero.
    double dt = lastFrame_ > 0 ? now - lastFrame_ : (fps_ > 0 ? 1.0 / fps_ : 1.0 / 60.0);
    lastFrame_ = now;
    if (fixedStep_) return fps_ > 0 ? 1.0 / fps_ : 1.0 / 60.0;
    // A stall (dragging the window, a breakpoint) must not become one huge step.
    return std::clamp(dt, 1e-4, 0.1);
}

// The copy must be taken before the swap, and the drawn-frame flag read before NotePresented. If
// nothing was drawn, an earlier copy stays valid.
void SdlBackend::EndFrame() {
    if (captureFrames_ && Graphics::FrameDrawnSincePresent()) {
        // After the swap the back buffer is undefined: keep a resolved copy for screenshots.
        glm::ivec2 d = DrawableSize();
        // Storage is allocated again only on first use or when the drawable size changes; the
        // framebuffer and renderbuffer names are kept.
        if (d != impl_->captureSize || !impl_->captureFbo) {
            if (!impl_->captureFbo) glGenFramebuffers(1, &impl_->captureFbo);
            if (!impl_->captureColor) glGenRenderbuffers(1, &impl_->captureColor);
            // ES resolves a multisampled window only into a buffer of exactly its format.
            GLenum format = GL_RGBA8;
            if (Graphics::CurrentProfile() == Graphics::Profile::Es30) {
                GLint alphaBits = 0;
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_BACK, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE,
                                                      &alphaBits);
                if (alphaBits == 0) format = GL_RGB8;
            }
            glBindRenderbuffer(GL_RENDERBUFFER, impl_->captureColor);
            glRenderbufferStorage(GL_RENDERBUFFER, format, d.x, d.y);
            glBindFramebuffer(GL_FRAMEBUFFER, impl_->captureFbo);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, impl_->captureColor);
            impl_->captureSize = d;
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, impl_->captureFbo);
        // Source and target rectangles are equal because GL does not allow scaling when it
        // resolves a multisampled buffer.
        glBlitFramebuffer(0, 0, d.x, d.y, 0, 0, d.x, d.y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        captured_ = true;
    } else if (Graphics::FrameDrawnSincePresent()) {
        // A new frame was drawn but not copied, so an older copy no longer shows what is on
        // screen.
        captured_ = false;
    }
    SDL_GL_SwapWindow(impl_->window);
    Graphics::NotePresented();
    if (fps_ <= 0) return;
    // Read after the swap, so time spent waiting for vsync counts towards the frame.
    double now = NowSeconds();
    double period = 1.0 / fps_;
    if (nextDeadline_ == 0) nextDeadline_ = now;
    // Deadlines advance by a fixed period, so small delays do not add up. At 60 fps the period is
    // about 16.7 ms: a frame that took 5 ms sleeps about 11.7 ms, and one that is 100 ms late
    // skips the sleep until the schedule is met again.
    nextDeadline_ += period;
    if (nextDeadline_ > now) {
        std::this_thread::sleep_for(std::chrono::duration<double>(nextDeadline_ - now));
    } else if (now - nextDeadline_ > 0.25) {
        nextDeadline_ = now;  // far behind: do not race to catch up
    }
}

bool SdlBackend::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) {
    glm::ivec2 d = DrawableSize();
    bool inBackBuffer = Graphics::FrameDrawnSincePresent();
    if (!inBackBuffer) {
        if (!captured_) {
            Log::Error(captureFrames_ ? "Screenshot: no frame has been drawn yet"
                                      : "Screenshot: the frame was already presented; take it before EndFrame "
                                        "or create the window with captureFrames");
            return false;
        }
        // The copy may have another size than the window has now, so its own size counts.
        d = impl_->captureSize;
    }
    if (d.x <= 0 || d.y <= 0) return false;
    width = d.x;
    height = d.y;
    std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
    if (inBackBuffer) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, impl_->captureFbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    }
    // Four-byte pixels always fill an alignment of 4, and row length 0 means the width itself, so
    // the rows lie in raw without gaps, as its size assumes.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // An error left by an earlier GL call also ends up here, which is why SaveScreenshot empties
    // the error queue first. On this path rgba is untouched, though width and height are already
    // set.
    if (glGetError() != GL_NO_ERROR) return false;
    // GL rows run bottom to top.
    rgba.resize(raw.size());
    // With a height of 960, row 0 of raw goes to row 959 of rgba.
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; ++y)
        std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                    rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
    // Whatever alpha the drawing left behind would make the picture see-through, so each pixel is
    // made opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool SdlBackend::SaveScreenshot(const std::string& path) {
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    if (!ReadPixels(rgba, w, h)) {
        Log::Error("Screenshot \"" + path + "\": could not read the frame");
        return false;
    }
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        Log::Error("Screenshot \"" + path + "\": could not write the PNG");
        return false;
    }
    Log::Info("Screenshot saved to " + path);
    return true;
}

}  // namespace Engine
