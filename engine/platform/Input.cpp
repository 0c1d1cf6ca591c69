/*
 * Turns events fed between frames into the state a scene reads during one. Presses, releases and
 * touches collect in the "next" members until OnInput makes them current, which also drops those
 * of the frame before. Held keys, pointer position and the quit flag change as soon as they are
 * fed. A replay goes through Feed into the same methods as live input, so both behave alike.
 */
#include "engine/platform/Input.h"

#include <algorithm>

namespace Engine {

namespace {
struct KeyEntry {
    Key key;
    const char* name;
};
// Serves both lookups, so a key left out here has no name and cannot be found by one.
constexpr KeyEntry kKeys[] = {
    {Key::Space, "Space"},
    {Key::LeftShift, "LeftShift"},
    {Key::Escape, "Escape"},
    {Key::Back, "Back"},
    {Key::Return, "Return"},
    {Key::F11, "F11"},
    {Key::F12, "F12"},
    {Key::Left, "Left"},
    {Key::Right, "Right"},
    {Key::Up, "Up"},
    {Key::Down, "Down"},
    {Key::P, "P"},
    {Key::M, "M"},
    {Key::ButtonSouth, "ButtonSouth"},
    {Key::ButtonEast, "ButtonEast"},
    {Key::ButtonStart, "ButtonStart"},
};
}  // namespace

Key KeyFromName(std::string_view name) {
    for (const auto& e : kKeys)
        if (name == e.name) return e.key;
    return Key::Unknown;
}

const char* KeyName(Key key) {
    for (const auto& e : kKeys)
        if (e.key == key) return e.name;
    return "Unknown";
}

bool Input::TapThisFrame() const {
    // Blocked keys do not count, since GetKeyDown checks for that, but the pointer and touches
    // still do.
    if (pointerDown_ || GetKeyDown(Key::Space) || GetKeyDown(Key::ButtonSouth)) return true;
    return std::any_of(touches_.begin(), touches_.end(), [](const Touch& t) { return t.phase == Touch::Phase::Began; });
}

void Input::Feed(const Event& e) {
    switch (e.kind) {
        case Event::Kind::Key:
            FeedKey(e.key, e.pressed);
            break;
        case Event::Kind::Pointer:
            FeedPointer(e.position, e.pressed);
            break;
        case Event::Kind::PointerMove:
            FeedPointerMove(e.position);
            break;
        case Event::Kind::Touch:
            FeedTouch(e.id, e.position, e.phase);
            break;
        case Event::Kind::Quit:
            FeedQuit();
            break;
    }
}

void Input::FeedQuit() {
    if (onFeed) onFeed(Event{Event::Kind::Quit});
    quit_ = true;
}

void Input::FeedKey(Key k, bool pressed) {
    // Dropped before onFeed, so unmapped keys never enter a recording.
    if (k == Key::Unknown) return;
    if (onFeed) onFeed(Event{Event::Kind::Key, k, pressed});
    if (pressed) {
        // Key repeat while held makes no second press. A press and release between two frames
        // leaves GetKeyDown and GetKeyUp both true for the next frame, with GetKey false.
        if (!held_.count(k)) nextDown_.insert(k);
        held_.insert(k);
    } else {
        if (held_.erase(k)) nextUp_.insert(k);
    }
}

void Input::FeedPointer(glm::vec2 position, bool pressed) {
    // Reported even when the button state does not change, so a replay gets the same sequence.
    if (onFeed) onFeed(Event{Event::Kind::Pointer, Key::Unknown, pressed, position});
    pointer_ = position;
    if (pressed && !pointerHeld_) nextPointerDown_ = true;
    if (!pressed && pointerHeld_) nextPointerUp_ = true;
    pointerHeld_ = pressed;
}

void Input::FeedPointerMove(glm::vec2 position) {
    if (onFeed) onFeed(Event{Event::Kind::PointerMove, Key::Unknown, false, position});
    pointer_ = position;
}

void Input::FeedTouch(int id, glm::vec2 position, Touch::Phase phase) {
    if (onFeed) onFeed(Event{Event::Kind::Touch, Key::Unknown, false, position, id, phase});
    // Touches are not merged by id: a finger that moves twice between frames gives two entries.
    nextTouches_.push_back({id, position, phase});
}

void Input::OnInput() {
    down_ = std::move(nextDown_);
    up_ = std::move(nextUp_);
    // A moved-from set has unspecified contents, so it is emptied explicitly.
    nextDown_.clear();
    nextUp_.clear();
    pointerDown_ = nextPointerDown_;
    pointerUp_ = nextPointerUp_;
    nextPointerDown_ = nextPointerUp_ = false;
    touches_ = std::move(nextTouches_);
    nextTouches_.clear();
}

}  // namespace Engine
