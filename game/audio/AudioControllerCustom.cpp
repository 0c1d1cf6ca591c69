/*
 * Keeps one music clip playing, moves the level of its mixer group and plays short effects with
 * slight variation. Start claims the service, takes the level found in the mixer as the fade's
 * target, begins the fade and then starts the clip, which Update restarts when it ends. A slide is
 * a routine that, before each write, checks that the level is still the one it wrote last.
 */
#include "game/audio/AudioControllerCustom.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/MusicSource.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "framework/audio/AudioContext.h"

namespace Zentrova::Torvella::Audio {

AudioControllerCustom::AudioControllerCustom() = default;
// Defined here, where MusicSource is a complete type, as the unique_ptr to it requires.
AudioControllerCustom::~AudioControllerCustom() = default;

void AudioControllerCustom::Start() {
    // The instance check comes first: a second player must not duck the music the
    // first one is playing.
    if (instance && instance.Get() != this) {
        // This asks for the whole game object to go, not just this component. Until it does,
        // music_ stays null and Update does nothing.
        scene().Destroy(&gameObject());
        return;
    }
    Engine::Provide<AudioControllerCustom>(*this, this);
    gameObject().DontDestroyOnLoad();

    Engine::SoundLibrary* library = Framework::AudioContext::Current();
    if (!library) {
        Engine::Log::Warning("AudioControllerCustom: no sound library; no music");
        return;
    }
    if (library->Mixer().FindGroup(musicGroup) < 0) {
        Engine::Log::Error("AudioControllerCustom: the mixer has no group '" + musicGroup + "'");
    } else if (library->Mixer().GetFloat(LevelParameter(), maxLevel)) {
        // Start low and fade up to the level found. Never start above it: a music group
        // switched off stays silent.
        const float start = std::min(lowMusicLevel, maxLevel);
        // With 0 dB found, the music starts at -40 and climbs to 0; with -80 found, it starts at
        // -80 and the slide has no distance to cover.
        library->Mixer().SetFloat(LevelParameter(), start);
        SlideMusicVolume(maxLevel, musicTransitionTime);
    }

    music_ = std::make_unique<Engine::MusicSource>(*library, musicClip);
    // At start the one stored switch covers both music and effects; a missing key counts as on.
    if (Engine::Settings& settings = Engine::Storage::Current().Settings(); settings.GetInt(kAudioEnabledKey, 1) == 0) {
        MuteMusic(true);
        MuteEffects(true);
    }
    if (music_->HasClip()) music_->Play();
}

void AudioControllerCustom::Update() {
    if (!music_ || !music_->HasClip()) return;
    // Also true when something else stopped the source, so a stop from outside lasts only until
    // the next Update.
    if (music_->Time() >= music_->Length() || !music_->IsPlaying()) {
        music_->Seek(musicRestartTime);
        music_->Play();
    }
}

void AudioControllerCustom::OnDestroy() {
    music_.reset();
}

void AudioControllerCustom::MuteMusic(bool muted) {
    musicMuted = muted;
    if (music_) music_->SetMute(muted);
}

void AudioControllerCustom::MuteEffects(bool muted) {
    sfxMuted = muted;
    Engine::Storage::Current().Settings().SetInt(kAudioEnabledKey, muted ? 0 : 1);
}

void AudioControllerCustom::PlayLanding() {
    PlayEffect(landingClip);
}
void AudioControllerCustom::PlayJump() {
    PlayEffect(jumpClip);
}
void AudioControllerCustom::PlayDeath() {
    PlayEffect(deathClip);
}
void AudioControllerCustom::PlayScoreIndicator() {
    PlayEffect(scoreIndicatorClip);
}
void AudioControllerCustom::PlayPerfectJump() {
    PlayEffect(perfectJumpClip);
}
void AudioControllerCustom::PlayCoin() {
    PlayEffect(coinClip);
}

void AudioControllerCustom::PlayEffect(const std::string& clip) {
    if (sfxMuted) return;
    Engine::SoundLibrary* library = Framework::AudioContext::Current();
    if (!library) return;
    Engine::Random& random = Engine::Random::Global();
    Engine::PlayOptions options;
    options.pitch = random.Range(minPitch, maxPitch);
    options.volume = random.Range(minVolume, maxVolume);
    library->Play(clip, options);
}

void AudioControllerCustom::SlideMusicVolume(float toLevel, float seconds) {
    Engine::SoundLibrary* library = Framework::AudioContext::Current();
    float from = 0.0f;
    if (!library || !library->Mixer().GetFloat(LevelParameter(), from)) return;
    // A stopped routine does not reach its own last line, so the flag is cleared by hand.
    StopRoutine(slide_);
    sliding_ = false;
    if (!isActiveAndEnabled()) {
        library->Mixer().SetFloat(LevelParameter(), toLevel);
        return;
    }
    // Set before the start, so that a slide which ends at once can clear it without being
    // overwritten.
    sliding_ = true;
    slide_ = StartRoutine(Slide(from, toLevel, seconds));
}

bool AudioControllerCustom::IsSliding() const {
    // The scheduler is asked too, since a routine stopped from elsewhere leaves the flag set.
    return sliding_ && scene().scheduler().IsRunning(slide_);
}

Engine::Routine AudioControllerCustom::Slide(float from, float to, float seconds) {
    const std::string parameter = LevelParameter();
    float written = from;
    float t = 0.0f;
    while (t < seconds) {
        t += time().unscaledDeltaTime();
        Engine::SoundLibrary* library = Framework::AudioContext::Current();
        float now = 0.0f;
        // Another writer (the music switch, its fade) owns the level now: stop here.
        if (!library || !library->Mixer().GetFloat(parameter, now) || now != written) {
            sliding_ = false;
            co_return;
        }
        // From -40 to 0 over 1 s, t = 0.25 gives -30. The loop condition keeps a zero duration
        // away from the division.
        library->Mixer().SetFloat(parameter, from + std::min(t / seconds, 1.0f) * (to - from));
        // Read back because the check above compares exactly, and the mixer may not hold precisely
        // the number it was given.
        library->Mixer().GetFloat(parameter, written);
        co_await Engine::WaitRealSeconds{0.01f};
    }
    if (Engine::SoundLibrary* library = Framework::AudioContext::Current()) {
        float now = 0.0f;
        // Covers a duration of 0, where the loop never runs, and still yields to a level set by
        // others during the last wait.
        if (library->Mixer().GetFloat(parameter, now) && now == written) library->Mixer().SetFloat(parameter, to);
    }
    sliding_ = false;
}

}  // namespace Zentrova::Torvella::Audio
