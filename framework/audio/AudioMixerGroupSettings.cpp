#include "framework/audio/AudioMixerGroupSettings.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Storage.h"
#include "framework/audio/AudioContext.h"
#include "framework/audio/AudioMixerGroupSettingsManager.h"

namespace Zentrova::Framework {

void AudioMixerGroupSettings::Awake() {
    if (mixerGroup.empty()) {
        Engine::Log::Error("AudioMixerGroupSettings on '" + gameObject().name() + "' names no mixer group");
        return;
    }

    Engine::SaveFile& saves = Engine::Storage::Current().Saves();
    const std::string key = SaveKey();
    std::optional<bool> stored = saves.Exists(key) ? saves.LoadBool(key) : std::nullopt;
    if (stored) {
        isOn = *stored;
    } else {
        // Missing, or unreadable (the save file has warned): start from the authored switch.
        saves.SaveBool(key, isOn);
    }

    if (Engine::SoundLibrary* library = AudioContext::Current()) {
        float level = 0.0f;
        if (library->Mixer().GetFloat(VolumeParameter(), level) && std::isfinite(level))
            valueVolumeOn = static_cast<int>(std::lround(level));
        else
            Engine::Log::Error("Audio mixer has no parameter '" + VolumeParameter() + "'");
    } else {
        Engine::Log::Warning("AudioMixerGroupSettings '" + mixerGroup + "': no sound library; its level is not set");
    }
    SetVolume(isOn);

    if (auto* manager = AudioMixerGroupSettingsManager::Instance()) manager->AddMixerGroupSettings(this);
}

void AudioMixerGroupSettings::OnDisable() {
    // A fade cut short by closing the screen it lives on still ends on the stored switch.
    if (!fading_) return;
    fading_ = false;
    if (runningFade_->owner.Get() == this) runningFade_->owner.Reset();
    Apply(fadeTarget_);
}

void AudioMixerGroupSettings::ValueChanged(bool newValue) {
    isOn = newValue;
    if (!mixerGroup.empty()) Engine::Storage::Current().Saves().SaveBool(SaveKey(), isOn);
    FadeVolume(isOn);
}

void AudioMixerGroupSettings::SetVolume(bool on) {
    Apply(on ? valueVolumeOn : valueVolumeOff);
}

void AudioMixerGroupSettings::FadeVolume(bool on) {
    const int from = on ? valueVolumeOff : valueVolumeOn;
    const int to = on ? valueVolumeOn : valueVolumeOff;
    StopAllFades();
    if (!isActiveAndEnabled()) {
        // No routine can run here: land on the level at once.
        Apply(to);
        return;
    }
    fading_ = true;
    fadeTarget_ = to;
    runningFade_->owner = this;
    runningFade_->handle = StartRoutine(Fade(from, to));
}

bool AudioMixerGroupSettings::IsFading() const {
    return fading_ && runningFade_->owner.Get() == this;
}

void AudioMixerGroupSettings::StopAllFades() {
    AudioMixerGroupSettings* owner = runningFade_->owner.Get();
    runningFade_->owner.Reset();
    if (!owner) return;
    owner->fading_ = false;
    owner->StopRoutine(runningFade_->handle);
}

int AudioMixerGroupSettings::FadeLevel(int from, int to, float t, float length) {
    const float lo = static_cast<float>(std::min(from, to));
    const float hi = static_cast<float>(std::max(from, to));
    if (!(length > 0.0f)) return to;
    const float value = (t / length) * static_cast<float>(to - from) + static_cast<float>(from);
    if (std::isnan(value)) return to;
    // Clamped between the two levels whichever way round they are: an on level read
    // below the off level must not turn the clamp inside out.
    return static_cast<int>(std::trunc(std::clamp(value, lo, hi)));
}

Engine::Routine AudioMixerGroupSettings::Fade(int from, int to) {
    // Real time: a settings fade should not follow the game's speed-ups and slow motion.
    const float length = fadeTransitionLength;
    float t = 0.0f;
    while (t < length) {
        t += time().unscaledDeltaTime();
        Apply(FadeLevel(from, to, t, length));
        co_await Engine::WaitRealSeconds{0.01f};
    }
    Apply(to);
    fading_ = false;
    if (runningFade_->owner.Get() == this) runningFade_->owner.Reset();
}

void AudioMixerGroupSettings::Apply(int level) {
    if (mixerGroup.empty()) return;
    if (Engine::SoundLibrary* library = AudioContext::Current())
        library->Mixer().SetFloat(VolumeParameter(), static_cast<float>(level));
}

}  // namespace Zentrova::Framework
