/*
 * Plays one library clip on an OpenAL source of its own, or tracks the position by a clock when
 * there is none. The constructor attaches the source if the clip is ready; otherwise OnClipReady
 * does it later and starts a Play made meanwhile. `source_` picks the mode: nonzero asks OpenAL
 * for state and offset, zero relies on `playing_` and `position_`. Detach cuts the tie to the
 * library, and HasClip is then false.
 */
#include "engine/audio/MusicSource.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/SoundLibrary.h"

namespace Engine {

MusicSource::MusicSource(SoundLibrary& library, std::string_view clipId) : library_(&library), clipId_(clipId) {
    clip_ = library.FindClip(clipId);
    // Registered even when the clip is unknown, because the destructor unregisters whenever the
    // library is still there.
    library.Register(this);
    if (clip_ < 0) {
        library.WarnUnknown(clipId, "music source");
        return;
    }
    pending_ = !library.clips_[clip_].ready;
    if (!pending_) Attach();
}

void MusicSource::Attach() {
    const unsigned buffer = library_->clips_[clip_].buffer;
    // Leaving here keeps `source_` at 0, and playback is then tracked by Advance.
    if (!library_->device_.IsOpen() || buffer == 0) return;
    std::vector<unsigned> sources = library_->device_.CreateSources(1);
    if (sources.empty()) return;
    source_ = sources.front();
    alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer));
    // A new source has OpenAL's defaults, so looping and gain set before it existed are applied
    // now.
    ApplyLooping();
    RefreshGain();
    library_->device_.CheckError("setting up a music source");
}

void MusicSource::OnClipReady() {
    if (!pending_ || !library_) return;
    pending_ = false;
    Attach();
    // `playing_` holds a Play made while the clip was rendering, and `position_` any Seek from
    // that time.
    if (playing_ && source_) {
        alSourcef(source_, AL_SEC_OFFSET, static_cast<float>(position_));
        alSourcePlay(source_);
    }
}

MusicSource::~MusicSource() {
    if (!library_) return;
    // The source goes while the library's device is still reachable. After Detach `library_` is
    // null and nothing is left to free.
    if (source_) library_->device_.DeleteSources({source_});
    library_->Unregister(this);
}

void MusicSource::Detach() {
    if (source_ && library_) library_->device_.DeleteSources({source_});
    source_ = 0;
    library_ = nullptr;
    clip_ = -1;
    playing_ = false;
    pending_ = false;
}

void MusicSource::Play() {
    if (!HasClip() || IsPlaying()) return;
    // Set with or without a source; while the clip is pending this is the only record of the
    // request.
    playing_ = true;
    if (!source_) return;
    // An offset set on a stopped source applies when it starts.
    alSourcef(source_, AL_SEC_OFFSET, static_cast<float>(position_));
    alSourcePlay(source_);
}

void MusicSource::Stop() {
    if (!HasClip()) return;
    playing_ = false;
    position_ = 0.0;
    if (source_) alSourceStop(source_);
}

bool MusicSource::IsPlaying() const {
    if (!HasClip()) return false;
    // Without a source a kept Play already counts as playing, even before the clip is ready.
    if (!source_) return playing_;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void MusicSource::Seek(float seconds) {
    if (!HasClip() || std::isnan(seconds)) return;
    // Just inside the end, so a seek to the length is still a valid offset.
    position_ = std::clamp(static_cast<double>(seconds), 0.0, std::max(0.0, Length() - 1e-4));
    if (source_) alSourcef(source_, AL_SEC_OFFSET, static_cast<float>(position_));
}

float MusicSource::Time() const {
    if (!HasClip()) return 0.0f;
    // While the device plays, `position_` stays at the last start or seek, so the offset must come
    // from OpenAL.
    if (source_ && IsPlaying()) {
        float offset = 0.0f;
        alGetSourcef(source_, AL_SEC_OFFSET, &offset);
        return offset;
    }
    return static_cast<float>(position_);
}

float MusicSource::Length() const {
    return HasClip() ? library_->clips_[clip_].seconds : 0.0f;
}

float MusicSource::LoopStart() const {
    return HasClip() ? library_->clips_[clip_].loopStart : 0.0f;
}

void MusicSource::SetLooping(bool looping) {
    looping_ = looping;
    ApplyLooping();
}

void MusicSource::ApplyLooping() {
    if (source_) alSourcei(source_, AL_LOOPING, looping_ ? AL_TRUE : AL_FALSE);
}

void MusicSource::SetVolume(float volume) {
    if (std::isnan(volume)) return;
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    RefreshGain();
}

void MusicSource::SetMute(bool mute) {
    mute_ = mute;
    RefreshGain();
}

float MusicSource::EffectiveGain() const {
    if (!HasClip() || mute_) return 0.0f;
    return volume_ * library_->ClipGain(clip_);
}

void MusicSource::RefreshGain() {
    if (source_) alSourcef(source_, AL_GAIN, EffectiveGain());
}

void MusicSource::Advance(double seconds) {
    // A pending clip does not move the clock, so it starts where it was asked to.
    if (!playing_ || pending_) return;
    if (source_) {
        // A one-shot that ran out on the device.
        if (!IsPlaying()) {
            playing_ = false;
            position_ = 0.0;
        }
        return;
    }
    const double length = Length();
    position_ += seconds;
    if (position_ < length) return;
    if (!looping_) {
        playing_ = false;
        position_ = 0.0;
        return;
    }
    const double loopStart = LoopStart();
    const double loopLength = length - loopStart;
    // Wraps into the loop and keeps the overshoot: with length 10, loop start 2 and position 10.5
    // it gives 2 + fmod(8.5, 8) = 2.5. Several loops passed in one step work too.
    position_ = loopLength > 0.0 ? loopStart + std::fmod(position_ - loopStart, loopLength) : 0.0;
}

}  // namespace Engine
