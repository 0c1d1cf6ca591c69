#pragma once
#include <map>
#include <set>

#include "engine/platform/Input.h"

union SDL_Event;
struct _SDL_GameController;

namespace Engine {

// Game controllers for the SDL backend: every controller that is plugged in, at start
// or later, is opened, and one that goes is closed. Its buttons reach Input as keys: the
// south button taps, east is Back, start pauses, the pad gives the arrow keys. A button
// held when its controller goes is released, so nothing stays pressed.
//
// Opens SDL's game-controller subsystem itself and closes it again; when SDL cannot
// give it, there are simply no controllers. Main thread only.
class SdlControllers {
public:
    SdlControllers();
    ~SdlControllers();
    SdlControllers(const SdlControllers&) = delete;
    SdlControllers& operator=(const SdlControllers&) = delete;

    // Takes a controller event of SDL's queue into `input`; false for any other event.
    bool Handle(const SDL_Event& event, Input& input);
    bool Available() const { return open_; }
    // Controllers open now.
    int Count() const { return static_cast<int>(controllers_.size()); }

    // The key a controller button (an SDL_GameControllerButton) stands for; Unknown
    // for buttons the game does not use.
    static Key ButtonKey(int sdlButton);

private:
    void Added(int deviceIndex);
    void Removed(int instanceId, Input& input);

    struct Pad {
        _SDL_GameController* controller = nullptr;
        std::set<Key> held;
    };
    std::map<int, Pad> controllers_;  // by joystick instance id
    bool open_ = false;
};

}  // namespace Engine
