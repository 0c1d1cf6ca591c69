#pragma once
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
// one warning), loads the sounds of content/sounds and plugs everything in:
// Engine::SoundRequests plays through the library, Framework::AudioContext names it for
// the audio components, Engine::Haptics requests go through the VibrationManager to
// the desktop haptics back-end. Destruction unplugs whatever is still its own.
//
// Make it before the game scene (its components look the library up when they start)
// and destroy it after the scene; call Update once a frame with the unscaled frame time,
// after the scene's frame: nothing reaches the device until then.
class AudioRuntime {
public:
    struct Options {
        bool mute = false;      // the output mute (--mute); the game's own mute is apart
        bool headless = false;  // no game controllers for haptics
        bool openDevice = true;
        bool loadContent = true;
    };

    static std::unique_ptr<AudioRuntime> Create(bool mute, bool headless);
    static std::unique_ptr<AudioRuntime> Create(const Options& options);
    ~AudioRuntime();
    AudioRuntime(const AudioRuntime&) = delete;
    AudioRuntime& operator=(const AudioRuntime&) = delete;

    void Update(float unscaledDt);

    Engine::SoundLibrary& library() { return *library_; }
    Engine::DesktopHaptics& haptics() { return *haptics_; }
    // Clips loaded from content.
    int LoadedCount() const { return loaded_; }

private:
    explicit AudioRuntime(const Options& options);

    std::unique_ptr<Engine::SoundLibrary> library_;
    std::unique_ptr<SoundLibraryRequests> requests_;
    std::unique_ptr<Engine::DesktopHaptics> haptics_;
    std::unique_ptr<VibrationRequests> vibration_;
    int loaded_ = 0;
};

}  // namespace Zentrova::Torvella::Audio
