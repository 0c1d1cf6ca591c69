#pragma once
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Input;
class LifecycleQueue;
}  // namespace Engine

namespace Torvella {

// Timed input from a file, one action a line, seconds since launch first:
//   1.25 tap              (the middle of the window)
//   1.5 tap 0.5 0.82      (a point as shares of the window's width and height, from its top left)
//   2.0 tap 270 700       (a point in window pixels: any number above 1)
//   3.0 key Escape
//   3.5 focus lost        (the window loses focus; also: focus gained, background, foreground)
//   4.5 screenshot out.png
//   5.0 surface-reset      (the GL context is lost and made again, as on a phone)
//   9.0 quit
// Blank lines and lines starting with # are skipped.
class ScriptPlayer {
public:
    struct Action {
        double at = 0;
        enum class Kind { Tap, Key, Screenshot, SurfaceReset, Quit, Lifecycle } kind = Kind::Tap;
        std::string argument;  // key name, file, or what the app is told
        bool placed = false;   // a tap at `position` rather than the middle
        bool share = false;    // `position` is shares of the window, not pixels
        glm::vec2 position{0.0f};
        int line = 0;
    };

    // Returns an error naming the file and line, or nothing.
    std::optional<std::string> Load(const std::string& path);
    std::optional<std::string> Parse(const std::string& text, const std::string& name);

    // Before a frame that ends at `frameEnd` seconds: feeds every input action due by
    // then (what the app is told goes to `lifecycle`, when there is one); screenshots and
    // quit are handed back to the caller.
    struct Due {
        std::vector<std::string> screenshots;
        int surfaceResets = 0;
        bool quit = false;
    };
    Due Feed(Engine::Input& input, double frameEnd, Engine::LifecycleQueue* lifecycle = nullptr);
    bool Finished() const { return next_ >= actions_.size() && pendingRelease_.empty(); }
    const std::vector<Action>& actions() const { return actions_; }

private:
    std::vector<Action> actions_;
    size_t next_ = 0;
    std::vector<std::string> pendingRelease_;  // keys pressed last frame, released now
    bool pointerPressed_ = false;
    glm::vec2 pressedAt_{0.0f};
};

}  // namespace Torvella
