#pragma once
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/core/SceneSystem.h"

namespace Engine {

// Keys the game names. Backends map their own key codes onto these.
// The game controller's buttons by where they sit: south (A / cross) taps, east
// (B / circle) is Back, start pauses. Its pad arrives as Left, Right, Up and Down.
enum class Key {
    Unknown,
    Space,
    LeftShift,
    Escape,
    Back,
    Return,
    F11,
    F12,
    Left,
    Right,
    Up,
    Down,
    P,
    M,
    ButtonSouth,
    ButtonEast,
    ButtonStart,
};

Key KeyFromName(std::string_view name);  // "Space", "LeftShift", "Escape", "Back", ...
const char* KeyName(Key key);

// Input state of the current frame. Backends (window, headless script) feed
// events between frames; the scene reads them during the frame. "Down" and
// "Up" are true only in the frame the event arrived in.
class Input : public SceneSystem {
public:
    struct Touch {
        int id = 0;
        glm::vec2 position{0.0f};  // window pixels, origin top left
        enum class Phase { Began, Moved, Stationary, Ended, Canceled } phase = Phase::Began;
    };

    // Queries.
    bool GetKeyDown(Key k) const { return !keysBlocked_ && down_.count(k) > 0; }
    bool GetKey(Key k) const { return !keysBlocked_ && held_.count(k) > 0; }
    bool GetKeyUp(Key k) const { return !keysBlocked_ && up_.count(k) > 0; }
    // Back is Escape, the platform's back key or the controller's east button.
    bool BackPressed() const {
        return GetKeyDown(Key::Escape) || GetKeyDown(Key::Back) || GetKeyDown(Key::ButtonEast);
    }
    bool GetMouseButtonDown(int button) const { return button == 0 && pointerDown_; }
    bool GetMouseButton(int button) const { return button == 0 && pointerHeld_; }
    bool GetMouseButtonUp(int button) const { return button == 0 && pointerUp_; }
    glm::vec2 mousePosition() const { return pointer_; }  // window pixels, origin top left
    const std::vector<Touch>& touches() const { return touches_; }
    int touchCount() const { return static_cast<int>(touches_.size()); }
    // A tap: a pointer press, a new touch, Space or the controller's south button, this frame.
    bool TapThisFrame() const;
    glm::vec2 screenSize() const { return screen_; }
    glm::vec2 drawableSize() const { return drawable_; }
    float dpiScale() const { return screen_.x > 0 ? drawable_.x / screen_.x : 1.0f; }

    // One fed event, as a replay records and plays it back.
    struct Event {
        enum class Kind : int { Key = 0, Pointer = 1, PointerMove = 2, Touch = 3, Quit = 4 } kind = Kind::Key;
        Key key = Key::Unknown;
        bool pressed = false;
        glm::vec2 position{0.0f};
        int id = 0;
        Touch::Phase phase = Touch::Phase::Began;
    };
    // Feeds an event of any kind.
    void Feed(const Event& event);
    // Called with every event fed, whoever feeds it (a recorder of replays).
    std::function<void(const Event&)> onFeed;

    // Feeding (backends and scripts).
    void FeedKey(Key k, bool pressed);
    void FeedPointer(glm::vec2 position, bool pressed);
    void FeedPointerMove(glm::vec2 position);
    void FeedTouch(int id, glm::vec2 position, Touch::Phase phase);
    void FeedQuit();
    void SetScreenSize(glm::vec2 windowSize, glm::vec2 drawableSize) {
        screen_ = windowSize;
        drawable_ = drawableSize;
    }
    bool quitRequested() const { return quit_; }
    // While a page drawn over the game takes the input (a host's ad), key presses reach
    // nobody; the pointer still reaches the interface, whose topmost element takes it.
    void SetKeysBlocked(bool blocked) { keysBlocked_ = blocked; }
    bool keysBlocked() const { return keysBlocked_; }

    // Start of a frame: events fed since the last frame become this frame's.
    void OnInput() override;

private:
    std::unordered_set<Key> held_, down_, up_, nextDown_, nextUp_;
    bool pointerHeld_ = false, pointerDown_ = false, pointerUp_ = false;
    bool nextPointerDown_ = false, nextPointerUp_ = false;
    glm::vec2 pointer_{0.0f};
    std::vector<Touch> touches_, nextTouches_;
    glm::vec2 screen_{540, 960}, drawable_{540, 960};
    bool quit_ = false;
    bool keysBlocked_ = false;
};

}  // namespace Engine
