#pragma once
#include <memory>

#include "engine/core/Services.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SoundRequests.h"

namespace Engine {
class Scene;
class SoundLibrary;
}  // namespace Engine

namespace Zentrova::Torvella::Audio {

class SoundLibraryRequests;
class VibrationRequests;

// The game's sound and haptic requests for one run of the program. Create opens the
// sound device (when there is one, also headless; without one the game runs silently
// after one warning) and loads the sounds of content/sounds. Attach makes them services
// of a scene: Engine::SoundRequests plays through the library, Engine::SoundLibrary names
// it for the audio components (Framework::AudioContext), Engine::Haptics requests go
// through the VibrationManager to the platform's haptic feedback.
//
// Make it before the game scene and attach it before the scene is built (its components
// look the library up when they start); it may outlive the scene. Call Update once a
// frame with the unscaled frame time, after the scene's frame: nothing reaches the
// device until then.
class AudioRuntime {
public:
    struct Options {
        bool mute = false;  // the output mute (--mute); the game's own mute is apart
        bool openDevice = true;
        bool loadContent = true;
    };

    static std::unique_ptr<AudioRuntime> Create(const Options& options);
    ~AudioRuntime();
    AudioRuntime(const AudioRuntime&) = delete;
    AudioRuntime& operator=(const AudioRuntime&) = delete;

    // Provides the library and the requests to `scene` for as long as both exist.
    void Attach(Engine::Scene& scene);
    void Update(float unscaledDt);

    Engine::SoundLibrary& library() { return *library_; }
    // Clips loaded from content.
    int LoadedCount() const { return loaded_; }

private:
    explicit AudioRuntime(const Options& options);

    std::unique_ptr<Engine::SoundLibrary> library_;
    std::unique_ptr<SoundLibraryRequests> requests_;
    std::unique_ptr<VibrationRequests> vibration_;
    Engine::ServicePlug<Engine::SoundLibrary> libraryPlug_;
    Engine::ServicePlug<Engine::SoundRequests> requestsPlug_;
    Engine::ServicePlug<Engine::Haptics> vibrationPlug_;
    int loaded_ = 0;
};

}  // namespace Zentrova::Torvella::Audio
