#pragma once
#include <filesystem>
#include <functional>
#include <memory>

#include "engine/core/ContentErrors.h"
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

// The game's sound and haptic requests for one run of the program. Create asks for
// the sound device (when there is one, also headless; without one the game runs
// silently after one warning) and reads the sound content. Attach makes them services
// of a scene: Engine::SoundRequests plays through the library, Engine::SoundLibrary names
// it for the audio components (Framework::AudioContext), Engine::Haptics requests go
// through the VibrationManager to the platform's haptic feedback.
//
// The device opens and the sounds' samples are made in the background, from the first
// Update on, so the first frame never waits for them: each sound is playable from the
// Update after it is ready, and asking for one earlier plays nothing (the library drops
// it). The music starts when its loop is in. With a data folder, rendered sounds are
// kept in its "sound-cache" folder and a later launch reads them instead.
//
// Make it before the game scene and attach it before the scene is built (its components
// look the library up when they start); it may outlive the scene. Call Update once a
// frame with the unscaled frame time, after the scene's frame: nothing reaches the
// device until then, and sounds finished in the background become playable there.
class AudioRuntime {
public:
    struct Options {
        bool mute = false;  // --mute: no sound device, so nothing is rendered either
        bool openDevice = true;
        bool loadContent = true;
        // Render after start-up on worker threads; false waits for every sound (tools).
        bool background = true;
        // The player's data folder, for the cache of rendered sounds; empty: no cache.
        std::filesystem::path dataFolder;
        // Asked before the default sound device is opened: false means there is no
        // output to find (the program supplies its platform's check; a phone always has
        // one). Empty: always try.
        std::function<bool()> deviceProbe;
    };
    static constexpr const char* kCacheFolderName = "sound-cache";

    static std::unique_ptr<AudioRuntime> Create(const Options& options);
    ~AudioRuntime();
    AudioRuntime(const AudioRuntime&) = delete;
    AudioRuntime& operator=(const AudioRuntime&) = delete;

    // Provides the library and the requests to `scene` for as long as both exist.
    void Attach(Engine::Scene& scene);
    void Update(float unscaledDt);

    Engine::SoundLibrary& library() { return *library_; }
    // Clips loaded from content (known at once; see Ready for their samples).
    int LoadedCount() const { return loaded_; }
    // Every loaded sound is playable.
    bool Ready() const;
    // Blocks until every sound is playable (tools and tests).
    void WaitUntilReady();

private:
    explicit AudioRuntime(const Options& options);

    std::unique_ptr<Engine::SoundLibrary> library_;
    std::unique_ptr<SoundLibraryRequests> requests_;
    std::unique_ptr<VibrationRequests> vibration_;
    Engine::ServicePlug<Engine::SoundLibrary> libraryPlug_;
    Engine::ServicePlug<Engine::SoundRequests> requestsPlug_;
    Engine::ServicePlug<Engine::Haptics> vibrationPlug_;
    int loaded_ = 0;
    // What the sound content got wrong, for the scene's content report.
    Engine::ContentErrors contentErrors_;
};

}  // namespace Zentrova::Torvella::Audio
