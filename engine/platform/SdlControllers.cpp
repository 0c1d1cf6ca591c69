/*
 * Turns SDL's controller events into key presses and releases for Input. Handle sends device
 * events to Added and Removed, and button events through ButtonKey. Open controllers are stored by
 * instance id with the keys they hold, so that Removed can release them.
 */
#include "engine/platform/SdlControllers.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"

namespace Engine {

SdlControllers::SdlControllers() {
    // On failure open_ stays false, so the destructor does not quit a subsystem that never
    // started.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("Game controllers are not available: ") + SDL_GetError());
        return;
    }
    open_ = true;
    // Controllers already plugged in arrive as "added" events on the first pump.
}

// Controllers are closed before the subsystem they came from is shut down.
SdlControllers::~SdlControllers() {
    for (auto& [id, pad] : controllers_)
        if (pad.controller) SDL_GameControllerClose(pad.controller);
    controllers_.clear();
    if (open_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Key SdlControllers::ButtonKey(int sdlButton) {
    switch (sdlButton) {
        case SDL_CONTROLLER_BUTTON_A:
            return Key::ButtonSouth;
        case SDL_CONTROLLER_BUTTON_B:
            return Key::ButtonEast;
        case SDL_CONTROLLER_BUTTON_START:
            return Key::ButtonStart;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return Key::Left;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return Key::Right;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return Key::Up;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return Key::Down;
        default:
            return Key::Unknown;
    }
}

// An "added" event carries a device index, which shifts as devices come and go, while later events
// carry the instance id. The index is therefore turned into the id at once and not kept.
void SdlControllers::Added(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
    if (controllers_.count(id)) return;  // the start-up scan and its event both name it
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Log::Warning(std::string("A game controller could not be opened: ") + SDL_GetError());
        return;
    }
    const char* name = SDL_GameControllerName(controller);
    Log::Info(std::string("Game controller connected: ") + (name ? name : "unnamed"));
    controllers_[id].controller = controller;
}

void SdlControllers::Removed(int instanceId, Input& input) {
    auto it = controllers_.find(instanceId);
    if (it == controllers_.end()) return;
    // Input gets no button-up event from a controller that was pulled out, so its held keys are
    // released here, before the entry with the list is erased.
    for (Key k : it->second.held) input.FeedKey(k, false);
    if (it->second.controller) SDL_GameControllerClose(it->second.controller);
    controllers_.erase(it);
    Log::Info("Game controller disconnected");
}

bool SdlControllers::Handle(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            Added(e.cdevice.which);
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            Removed(e.cdevice.which, input);
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = controllers_.find(e.cbutton.which);
            const Key k = ButtonKey(e.cbutton.button);
            // A button without a key, or one from a controller that is not open, still counts as
            // handled, but Input hears nothing of it.
            if (it == controllers_.end() || k == Key::Unknown) return true;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            // Kept in step with what Input was told, so held lists just the keys that Removed
            // would have to release.
            if (down)
                it->second.held.insert(k);
            else
                it->second.held.erase(k);
            input.FeedKey(k, down);
            return true;
        }
        default:
            return false;
    }
}

}  // namespace Engine
