#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/MusicDescription.h"
#include "engine/audio/PcmBuffer.h"
#include "engine/audio/SoundDescription.h"

namespace Engine {

struct SoundContent;
class MusicSource;
class SoundRenderer;

// Refers to one play of a sound. Its voice may be reused by a later play; the
// old handle then stops answering (IsPlaying false, Stop does nothing).
struct SoundHandle {
    static constexpr uint32_t kNone = std::numeric_limits<uint32_t>::max();
    uint32_t voice = kNone;
    uint32_t generation = 0;
    bool Valid() const { return voice != kNone; }
};

struct PlayOptions {
    float volume = 1.0f;  // times the sound's own volume
    float pitch = 1.0f;   // times the sound's pitch
};

// Sounds by identifier, grouped into categories, played on a fixed pool of
// voices and routed through the mixer. Main thread only.
//
// Play, Stop and the volume calls only do bookkeeping; Update (once a frame,
// late in the frame) advances the library's clock and hands the frame's
// changes to OpenAL in one batch, so many plays in one frame stay cheap and a
// sound played and replaced in the same frame never reaches the device. A play
// counts as playing at once and until its length (over its pitch) has passed on
// the library's clock; with no device that tracked state is all there is.
//
// Effective gain of a voice: sound volume x play volume x category volume x
// mixer group gain (with its parents) x 0 when muted (MuteAll or SetMuted).
//
// Content loaded in the background is known at once (ids, categories, lengths)
// and becomes playable clip by clip as its samples arrive, at Update. A play of
// a clip that is not ready yet is dropped without a word: a sound that comes
// late would be worse than none. A MusicSource made for a clip that is not
// ready holds at its start and begins playing when the clip arrives.
class SoundLibrary {
public:
    struct Options {
        bool openDevice = true;
        std::string deviceName;  // empty: the default device
        // Asked before the default device is opened: false means no output is
        // there to find, and the library runs silently after one warning (this
        // spares the drivers' own noise). Empty: always try.
        std::function<bool()> outputProbe;
        // Open the device on a thread of its own, so creating the library does not
        // wait for it; until it is open nothing that is rendered becomes playable.
        bool openInBackground = false;
        int voices = 32;
        bool muted = false;  // start with output muted (the --mute option)
        // Render clips even with no device (tools); otherwise only lengths are computed.
        bool renderWithoutDevice = false;
    };
    struct LoadOptions {
        // Render on worker threads and return at once; clips become playable at
        // the Update after they are finished.
        bool background = false;
        // Where rendered clips are kept between launches; empty: no cache.
        std::filesystem::path cacheFolder;
        // The content of this load is all that uses the cache folder: files of
        // other (older) clips are removed once the load is done.
        bool pruneCache = false;
        int threads = 0;  // 0: chosen from the machine
    };

    SoundLibrary();
    explicit SoundLibrary(const Options& options);
    ~SoundLibrary();
    SoundLibrary(const SoundLibrary&) = delete;
    SoundLibrary& operator=(const SoundLibrary&) = delete;

    // Content. Bad entries are logged and skipped; returns the clips added.
    // Without LoadOptions the call renders everything before it returns.
    int Load(const SoundContent& content);
    int Load(const SoundContent& content, const LoadOptions& options);
    int LoadDirectory(const std::filesystem::path& folder);
    int LoadDirectory(const std::filesystem::path& folder, const LoadOptions& options);
    int LoadDefaultContent();
    int LoadDefaultContent(const LoadOptions& options);
    // False (logged) for an empty or taken id.
    bool AddSound(const SoundDescription& sound);
    bool AddMusic(const MusicDescription& music);

    bool Has(std::string_view id) const;
    // Known and its samples are in (always, with no device); false for an unknown id.
    bool IsReady(std::string_view id) const;
    // Clips still being rendered in the background.
    int PendingCount() const { return pending_; }
    // Blocks until every background render is finished and makes the clips
    // playable: for tools and tests that need every sound now.
    void WaitUntilReady();
    // Of the clips that came from background or blocking loads: how many were
    // read from the cache and how many were synthesized.
    int ClipsFromCache() const { return fromCache_; }
    int ClipsSynthesized() const { return synthesized_; }

    std::vector<std::string> Ids() const;
    // Length in seconds at pitch 1; 0 for an unknown id.
    float Seconds(std::string_view id) const;
    std::string_view CategoryOf(std::string_view id) const;

    // Plays a sound; an unknown id is logged once and gives an invalid handle.
    SoundHandle Play(std::string_view id);
    SoundHandle Play(std::string_view id, const PlayOptions& options);
    void Stop(std::string_view id);
    void Stop(SoundHandle handle);
    void StopAll();
    // Plays on the voice pool only; a MusicSource answers for itself.
    bool IsPlaying(std::string_view id) const;
    bool IsPlaying(SoundHandle handle) const;
    int PlayingCount() const;

    // Pitch modification of a sound, applied from its next play.
    void SetPitch(std::string_view id, float pitch);
    // Back to the sound's own pitch; its pitch steps start again.
    void ResetPitch(std::string_view id);
    // The pitch the next play of `id` would get; 0 for an unknown id.
    float NextPitch(std::string_view id) const;

    // The game's mute of all sound and music.
    void MuteAll(bool mute);
    bool AllMuted() const { return allMuted_; }
    // The output mute (--mute), kept apart so the game's mute switch cannot undo it.
    void SetMuted(bool muted);
    bool Muted() const { return outputMuted_; }

    // 0..1, clamped. An unknown category or NaN is logged and ignored.
    void SetCategoryVolume(std::string_view category, float volume);
    float CategoryVolume(std::string_view category) const;  // 1 for an unknown category
    std::vector<std::string> Categories() const;

    AudioMixer& Mixer() { return mixer_; }
    const AudioMixer& Mixer() const { return mixer_; }

    // Once a frame with the unscaled frame time.
    void Update(float deltaSeconds);
    // Sends pending changes to the device now (Update does this).
    void Flush();
    double Clock() const { return now_; }

    bool HasDevice() const { return device_.IsOpen(); }
    const AudioDevice& Device() const { return device_; }
    int VoiceCount() const { return static_cast<int>(voices_.size()); }
    // What a play was given: its effective gain and pitch (0 when the handle is stale).
    float VoiceGain(SoundHandle handle) const;
    float VoicePitch(SoundHandle handle) const;
    // The OpenAL source behind a play, 0 with no device or a stale handle.
    unsigned NativeSource(SoundHandle handle) const;

private:
    friend class MusicSource;

    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Category {
        std::string name;
        float volume = 1.0f;
    };
    struct Clip {
        std::string id;
        int category = 0;
        std::string groupName;
        int group = 0;
        float volume = 1.0f;
        float pitch = 1.0f;
        std::vector<float> pitchSteps;
        int maxVoices = 4;
        bool loop = false;
        float seconds = 0.0f;
        float loopStart = 0.0f;
        unsigned buffer = 0;
        bool ready = true;  // false while its samples are rendered in the background
        // Pitch modification state.
        float pitchModifier = 1.0f;
        int stepIndex = 0;
    };
    struct Voice {
        unsigned source = 0;
        uint32_t generation = 0;
        int clip = -1;
        bool active = false;
        double start = 0.0;
        double end = 0.0;
        float volume = 1.0f;
        float pitch = 1.0f;
        float gain = 1.0f;
        // Pending device work, done at Flush.
        bool dirty = false;
        bool needStart = false;
        bool needStop = false;
        unsigned appliedBuffer = 0;
        bool appliedLoop = false;
    };

    int RegisterSound(const SoundDescription& sound);
    int RegisterMusic(const MusicDescription& music);
    int AddClip(Clip clip, std::string_view category);
    void Upload(int clip, const PcmBuffer& pcm);
    void CollectRendered(size_t maxSamples);
    void AttachSources();
    void OnDeviceSettled();
    void SettleDevice();
    int FindClip(std::string_view id) const;
    int FindCategory(std::string_view name) const;
    int FindOrAddCategory(std::string_view name);
    int ResolveGroup(std::string_view id, std::string_view group) const;
    void WarnUnknown(std::string_view id, std::string_view what) const;
    bool Sounding(const Voice& v) const;
    int PickVoice(int clip);
    float ClipGain(int clip) const;
    float PitchFor(const Clip& clip, float playPitch) const;
    void MarkDirty(int voice);
    void RefreshGains();
    void OnMixerChanged();
    const Voice* Resolve(SoundHandle handle) const;
    bool ShouldRender() const { return device_.IsOpen() || device_.Opening() || renderWithoutDevice_; }

    void Register(MusicSource* source);
    void Unregister(MusicSource* source);

    AudioDevice device_;
    AudioMixer mixer_;
    std::vector<Clip> clips_;
    std::unordered_map<std::string, int, StringHash, std::equal_to<>> clipIndex_;
    std::vector<Category> categories_;
    std::vector<Voice> voices_;
    std::vector<int> dirty_;
    std::vector<unsigned> starts_;  // reused by Flush
    std::vector<MusicSource*> music_;
    std::vector<std::unique_ptr<SoundRenderer>> renderers_;
    int pending_ = 0;
    int fromCache_ = 0;
    int synthesized_ = 0;
    mutable std::unordered_set<std::string, StringHash, std::equal_to<>> warned_;
    double now_ = 0.0;
    bool allMuted_ = false;
    bool outputMuted_ = false;
    bool renderWithoutDevice_ = false;
    uint32_t mixerLayout_ = 0;
};

}  // namespace Engine
