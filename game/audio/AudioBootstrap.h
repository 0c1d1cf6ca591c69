#pragma once
#include <filesystem>
#include <functional>
#include <memory>

namespace Engine {
class SoundLibrary;
class DesktopHaptics;
}  // namespace Engine

namespace Zentrova::Torvella::Audio {

class SoundLibraryRequests;
class VibrationRequests;

// The game's sound and haptics for one run of the program. Create opens the sound
// device (when there is one, also headless; without one the game runs silently after
// one warning), reads the sound content and plugs everything in:
// Engine::SoundRequests plays through the library, Framework::AudioContext names it for
// the audio components, Engine::Haptics requests go through the VibrationManager to
// the desktop haptics back-end. Destruction unplugs whatever is still its own.
//
// The sounds' samples are made in the background, so the first frame never waits for
// them: each sound is playable from the Update after it is ready, and asking for one
// earlier plays nothing (the library drops it). The music starts when its loop is in.
// With a data folder, rendered sounds are kept in its "sound-cache" folder and a later
// launch reads them instead of synthesizing.
//
// Make it before the game scene (its components look the library up when they start)
// and destroy it after the scene; call Update once a frame with the unscaled frame time,
// after the scene's frame: nothing reaches the device until then, and sounds finished
// in the background become playable there.
class AudioRuntime {
public:
    struct Options {
        bool mute = false;      // --mute: no sound device, so nothing is rendered either
        bool headless = false;  // no game controllers for haptics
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

    void Update(float unscaledDt);

    Engine::SoundLibrary& library() { return *library_; }
    Engine::DesktopHaptics& haptics() { return *haptics_; }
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
    std::unique_ptr<Engine::DesktopHaptics> haptics_;
    std::unique_ptr<VibrationRequests> vibration_;
    int loaded_ = 0;
};

}  // namespace Zentrova::Torvella::Audio
