#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"

namespace Zentrova::Torvella::Audio {

// The game's mute switch of all sound, stored in "PPMuteAudio" (1 = muted) and
// applied on the first frame, and the ducking of a category's volume (the music
// softens while something talks over it). Works on the sound library of
// Framework::AudioContext. Ducking fades run on real time, one per category.
class AudioVolumizer : public Engine::Component {
public:
    static constexpr std::string_view kMuteKey = "PPMuteAudio";
    static inline Engine::SceneService<AudioVolumizer> instance;

    float musicFadeInTime = 0.5f;
    float musicFadeOutTime = 0.5f;
    float musicSoftVolume = 0.4f;
    float musicFullVolume = 1.0f;

    // The main menu's sound toggle (shows on when sound plays); the menu plugs in a
    // setter. A menu made later reads IsMuted() when it opens.
    std::function<void(bool isOn)> audioToggle;

    void Mute(bool mute);
    // The sound toggle's handler: `on` is the toggle's state. The toggle is not touched.
    void MuteAudio(bool on);
    void ToggleMute();
    // The stored mute switch.
    static bool IsMuted();

    void SetVolumeLow(const std::string& category);
    void DecreaseVolume(const std::string& category);
    void IncreaseVolume(const std::string& category);

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void ApplyMute(bool mute);
    void StartFade(const std::string& category, float from, float to, float duration);
    Engine::Routine Fade(std::string category, float from, float to, float duration);

    std::map<std::string, Engine::RoutineHandle, std::less<>> fades_;
};

}  // namespace Zentrova::Torvella::Audio
