#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"

namespace Engine {
class MusicSource;
class SoundLibrary;
}  // namespace Engine

namespace Zentrova::Torvella::Audio {

// The game's own music player: plays the music clip from the sound library of
// Framework::AudioContext, restarts it at musicRestartTime whenever it has stopped, and
// fades the music group in on its first frame from lowMusicLevel to the level it found
// there. The first one made is the instance and lives across scene loads; a later one
// destroys itself without touching the mixer. "audioEnabled" = 0 starts it muted.
//
// Its effect operations play their clips with a random pitch and volume. The game does
// not call them; it uses the volume slide only for that first fade-in.
class AudioControllerCustom : public Engine::Component {
public:
    static inline Engine::SceneService<AudioControllerCustom> instance;
    static constexpr std::string_view kAudioEnabledKey = "audioEnabled";
    // Declared with the player; nothing stores them.
    static constexpr std::string_view musicMutedSaveKey = "musicMutedSaveKey";
    static constexpr std::string_view sfxMutedSaveKey = "sfxMutedSaveKey";

    std::string musicClip = "music";
    std::string musicGroup = "Music";  // mixer group; its level is musicGroup + "Volume"
    float lowMusicLevel = -40.0f;      // dB
    float musicTransitionTime = 1.0f;  // s
    float musicRestartTime = 1.084f;   // s into the clip, past its intro
    float maxLevel = 0.0f;             // dB: the music level found in the mixer
    bool musicMuted = false;
    bool sfxMuted = false;

    std::string landingClip = "CharacterLand";
    std::string jumpClip = "CharacterJump";
    std::string deathClip = "CharacterDeath";
    std::string scoreIndicatorClip = "ScoreIndicatorHighscore";
    std::string perfectJumpClip = "Perfect";
    std::string coinClip = "CurrencyPickup";
    float minPitch = 0.95f, maxPitch = 1.05f;
    float minVolume = 0.85f, maxVolume = 1.0f;

    AudioControllerCustom();
    ~AudioControllerCustom() override;

    void PlayLanding();
    void PlayJump();
    void PlayDeath();
    void PlayScoreIndicator();
    void PlayPerfectJump();
    void PlayCoin();

    void MuteMusic(bool muted);
    // Also stores "audioEnabled" = 1 - muted.
    void MuteEffects(bool muted);

    // Slides the music group's level to `toLevel` dB over `seconds` of real time. It
    // gives way as soon as anything else sets that level (the music switch).
    void SlideMusicVolume(float toLevel, float seconds);
    bool IsSliding() const;

    Engine::MusicSource* Music() const { return music_.get(); }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::string LevelParameter() const { return musicGroup + "Volume"; }
    void PlayEffect(const std::string& clip);
    Engine::Routine Slide(float from, float to, float seconds);

    std::unique_ptr<Engine::MusicSource> music_;
    Engine::RoutineHandle slide_;
    bool sliding_ = false;
};

}  // namespace Zentrova::Torvella::Audio
