/*
 * Records and logs each haptic request and, when controllers are enabled, tries to rumble one.
 * Request asks Rumble first, which gets its device from FindController, so the log line and the
 * record both carry the outcome. The open controller is kept between requests and replaced once it
 * is detached.
 */
#include "engine/platform/DesktopHaptics.h"

#include <SDL.h>

#include <cstdio>

#include "engine/core/Log.h"

namespace Engine {

DesktopHaptics::DesktopHaptics() : DesktopHaptics(Options{}) {}

DesktopHaptics::DesktopHaptics(const Options& options) : options_(options), start_(std::chrono::steady_clock::now()) {
    if (!options_.useControllers) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("Haptics: no game controller support (") + SDL_GetError() +
                     "); feedback is only logged");
        return;
    }
    // Set only after a successful init, so the destructor quits only a subsystem this object
    // started.
    sdlOpen_ = true;
}

DesktopHaptics::~DesktopHaptics() {
    // The controller must be closed while its subsystem is still running.
    if (controller_) SDL_GameControllerClose(controller_);
    if (sdlOpen_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void DesktopHaptics::Request(std::string_view kind) {
    Record record;
    record.kind = std::string(kind);
    record.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    record.rumbled = sdlOpen_ && Rumble();
    char when[32];
    std::snprintf(when, sizeof when, "%.3f", record.seconds);
    Log::Info("Haptics: " + record.kind + " at " + when + " s" + (record.rumbled ? " (controller rumble)" : ""));
    // Counts past the trimming below: after 300 requests with keep at 256, the count is 300 and
    // 256 records remain.
    ++count_;
    records_.push_back(std::move(record));
    while (records_.size() > options_.keep) records_.pop_front();
}

void DesktopHaptics::Clear() {
    records_.clear();
    count_ = 0;
}

SDL_GameController* DesktopHaptics::FindController() {
    if (controller_ && SDL_GameControllerGetAttached(controller_)) return controller_;
    if (controller_) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
    }
    // Controllers come and go; look again at each request while none is open.
    const int count = SDL_NumJoysticks();
    // Stops at the first controller that opens; a failed open leaves null and the search goes on.
    for (int i = 0; i < count && !controller_; ++i)
        if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
    return controller_;
}

bool DesktopHaptics::Rumble() {
    SDL_GameController* controller = FindController();
    if (!controller) return false;
    return SDL_GameControllerRumble(controller, options_.lowFrequency, options_.highFrequency,
                                    options_.rumbleMilliseconds) == 0;
}

}  // namespace Engine
