#pragma once
#include <string>
#include <string_view>

namespace Engine {

class SoundLibrary;

// A dedicated source for one clip of the library, outside the voice pool: the
// music. Looping by default; a clip with a loop point plays its intro once and
// then repeats from the loop point, gaplessly on the device. Routed like every
// sound (clip volume x own volume x category x mixer group x mutes).
//
// Registers with the library; the library may die first, after which the
// source is silent and every call does nothing. Made for a clip that is still
// rendering, it holds at its start (a Play is kept, the clock does not move)
// and begins on the device when the clip arrives.
class MusicSource {
public:
    MusicSource(SoundLibrary& library, std::string_view clipId);
    ~MusicSource();
    MusicSource(const MusicSource&) = delete;
    MusicSource& operator=(const MusicSource&) = delete;

    bool HasClip() const { return clip_ >= 0; }
    // The clip's samples are in (or there is no device to give them to).
    bool ClipReady() const { return HasClip() && !pending_; }
    const std::string& ClipId() const { return clipId_; }

    // Plays from the current position (the start after Stop); nothing when playing.
    void Play();
    // Stops and rewinds to the start.
    void Stop();
    bool IsPlaying() const;

    // Playback position in seconds within the clip, clamped to it.
    void Seek(float seconds);
    float Time() const;
    float Length() const;
    float LoopStart() const;

    void SetLooping(bool looping);
    bool Looping() const { return looping_; }
    // 0..1, clamped; NaN is ignored.
    void SetVolume(float volume);
    float Volume() const { return volume_; }
    void SetMute(bool mute);
    bool Mute() const { return mute_; }
    float EffectiveGain() const;

private:
    friend class SoundLibrary;
    void Detach();
    void Attach();
    void OnClipReady();
    void RefreshGain();
    // Tracked playback, for running with no device.
    void Advance(double seconds);
    void ApplyLooping();

    SoundLibrary* library_;
    std::string clipId_;
    int clip_ = -1;
    unsigned source_ = 0;
    bool playing_ = false;
    bool pending_ = false;  // the clip is still rendering
    bool looping_ = true;
    bool mute_ = false;
    float volume_ = 1.0f;
    double position_ = 0.0;
};

}  // namespace Engine
