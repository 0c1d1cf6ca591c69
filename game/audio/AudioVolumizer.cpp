/*
 * Keeps the stored mute switch and the sound library in step, and fades a category's volume
 * between a full and a soft level. Mute stores, applies and updates the toggle, while MuteAudio is
 * called by the toggle and so does not call it back. Running fades are kept by category name, so a
 * new fade or a direct set can stop the old one first.
 */
#include "game/audio/AudioVolumizer.h"

#include <algorithm>

#include "engine/audio/SoundLibrary.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "framework/audio/AudioContext.h"

namespace Zentrova::Torvella::Audio {

namespace {
Engine::SoundLibrary* Library() {
    return Framework::AudioContext::Current();
}
}  // namespace

void AudioVolumizer::Awake() {
    Engine::Provide<AudioVolumizer>(*this, this);
}

void AudioVolumizer::OnDestroy() {}

void AudioVolumizer::Start() {
    // Any stored value other than 1 counts as not muted and is written back as 0.
    Mute(IsMuted());
}

bool AudioVolumizer::IsMuted() {
    return Engine::Storage::Current().Settings().GetInt(kMuteKey) == 1;
}

void AudioVolumizer::Mute(bool mute) {
    Engine::Storage::Current().Settings().SetInt(kMuteKey, mute ? 1 : 0);
    ApplyMute(mute);
    if (audioToggle) audioToggle(!mute);
}

void AudioVolumizer::MuteAudio(bool on) {
    Engine::Storage::Current().Settings().SetInt(kMuteKey, on ? 0 : 1);
    ApplyMute(!on);
}

void AudioVolumizer::ToggleMute() {
    Mute(!IsMuted());
}

void AudioVolumizer::ApplyMute(bool mute) {
    if (Engine::SoundLibrary* library = Library()) library->MuteAll(mute);
}

void AudioVolumizer::SetVolumeLow(const std::string& category) {
    if (auto it = fades_.find(category); it != fades_.end()) {
        // Left running, the fade would overwrite the soft volume at its next step.
        StopRoutine(it->second);
        fades_.erase(it);
    }
    if (Engine::SoundLibrary* library = Library()) library->SetCategoryVolume(category, musicSoftVolume);
}

void AudioVolumizer::DecreaseVolume(const std::string& category) {
    // Expects the category at its full level: the fade starts from musicFullVolume, not from the
    // current volume.
    StartFade(category, musicFullVolume, musicSoftVolume, musicFadeInTime);
}

void AudioVolumizer::IncreaseVolume(const std::string& category) {
    StartFade(category, musicSoftVolume, musicFullVolume, musicFadeOutTime);
}

void AudioVolumizer::StartFade(const std::string& category, float from, float to, float duration) {
    // A new fade of a category replaces the old one instead of fighting it.
    if (auto it = fades_.find(category); it != fades_.end()) StopRoutine(it->second);
    if (!isActiveAndEnabled()) {
        if (Engine::SoundLibrary* library = Library()) library->SetCategoryVolume(category, to);
        fades_.erase(category);
        return;
    }
    fades_[category] = StartRoutine(Fade(category, from, to, duration));
}

// The category is taken by value because the routine outlives the call that started it, and a
// reference could dangle after the first wait.
Engine::Routine AudioVolumizer::Fade(std::string category, float from, float to, float duration) {
    float t = 0.0f;
    while (t < duration) {
        t += time().unscaledDeltaTime();
        // Held at the end: the last step must not overshoot past `to`.
        const float k = std::min(t / duration, 1.0f);
        // Going from 1 to 0.4 over 0.5 s, t = 0.25 gives k = 0.5 and a volume of 0.7.
        if (Engine::SoundLibrary* library = Library()) library->SetCategoryVolume(category, from + k * (to - from));
        co_await Engine::WaitRealSeconds{0.01f};
    }
    // Needed for a duration of 0, where the loop is skipped.
    if (Engine::SoundLibrary* library = Library()) library->SetCategoryVolume(category, to);
}

}  // namespace Zentrova::Torvella::Audio
