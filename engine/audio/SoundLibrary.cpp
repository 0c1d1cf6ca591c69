#include "engine/audio/SoundLibrary.h"

#include <AL/al.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>

#include "engine/audio/MusicSource.h"
#include "engine/audio/SoundContentLoader.h"
#include "engine/audio/Synthesizer.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

constexpr float kMinPitch = 0.05f;
constexpr float kMaxPitch = 8.0f;
constexpr double kForever = 1e300;

// Volumes and pitches from code may be anything; content is checked on load.
float Clamped(float v, float lo, float hi, float fallback) {
    return std::isnan(v) ? fallback : std::clamp(v, lo, hi);
}

AudioDevice::Options DeviceOptions(const SoundLibrary::Options& o) {
    return {o.openDevice, o.deviceName};
}

}  // namespace

SoundLibrary::SoundLibrary() : SoundLibrary(Options{}) {}

SoundLibrary::SoundLibrary(const Options& options)
    : device_(DeviceOptions(options)), outputMuted_(options.muted), renderWithoutDevice_(options.renderWithoutDevice) {
    const int count = std::clamp(options.voices, 1, 256);
    std::vector<unsigned> sources = device_.CreateSources(count);
    voices_.resize(device_.IsOpen() ? sources.size() : static_cast<size_t>(count));
    for (size_t i = 0; i < sources.size(); ++i) voices_[i].source = sources[i];
    if (voices_.empty()) voices_.resize(1);  // a device with no sources still tracks one voice
    dirty_.reserve(voices_.size());
    starts_.reserve(voices_.size());
    mixerLayout_ = mixer_.LayoutRevision();
    mixer_.SetOnChanged([this] { OnMixerChanged(); });
}

SoundLibrary::~SoundLibrary() {
    mixer_.SetOnChanged(nullptr);
    for (MusicSource* m : music_) m->Detach();
    music_.clear();
    std::vector<unsigned> sources;
    for (const Voice& v : voices_)
        if (v.source) sources.push_back(v.source);
    device_.DeleteSources(sources);
    for (const Clip& c : clips_) device_.DeleteBuffer(c.buffer);
}

// ---- content ----

int SoundLibrary::Load(const SoundContent& content) {
    if (!content.mixer.empty()) mixer_.Configure(content.mixer);
    // Rendering is pure and per clip, so it spreads over a few threads; they are
    // joined before anything reaches the device or the library's state.
    const size_t total = content.sounds.size() + content.music.size();
    std::vector<PcmBuffer> rendered(ShouldRender() ? total : 0);
    if (!rendered.empty()) {
        std::atomic<size_t> next{0};
        // Music first: it is the longest job and would otherwise finish last.
        auto work = [&] {
            for (size_t k = next++; k < total; k = next++) {
                if (k < content.music.size()) {
                    rendered[content.sounds.size() + k] = Synthesizer::RenderMusic(content.music[k]);
                } else {
                    const size_t i = k - content.music.size();
                    rendered[i] = Synthesizer::Render(content.sounds[i]);
                }
            }
        };
        const size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, total});
        std::vector<std::thread> pool;
        for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
        work();
        for (auto& t : pool) t.join();
    }
    int added = 0;
    for (size_t i = 0; i < content.sounds.size(); ++i)
        added += AddSound(content.sounds[i], rendered.empty() ? nullptr : &rendered[i]);
    for (size_t i = 0; i < content.music.size(); ++i)
        added += AddMusic(content.music[i], rendered.empty() ? nullptr : &rendered[content.sounds.size() + i]);
    return added;
}

int SoundLibrary::LoadDirectory(const std::filesystem::path& folder) {
    return Load(SoundContentLoader::LoadDirectory(folder));
}

int SoundLibrary::LoadDefaultContent() {
    return Load(SoundContentLoader::LoadContent());
}

int SoundLibrary::ResolveGroup(std::string_view id, std::string_view group) const {
    int g = mixer_.FindGroup(group);
    if (g >= 0) return g;
    g = mixer_.DefaultGroup();
    Log::Warning("Sound '" + std::string(id) + "': mixer group '" + std::string(group) + "' does not exist; using '" +
                 std::string(mixer_.GroupName(g)) + "'");
    return g;
}

int SoundLibrary::AddClip(Clip clip, std::string_view category, const PcmBuffer* pcm) {
    if (clip.id.empty() || clipIndex_.count(clip.id)) {
        Log::Error("Sound '" + clip.id + "' has an empty or taken id; not added");
        return -1;
    }
    clip.category = FindOrAddCategory(category);
    clip.group = ResolveGroup(clip.id, clip.groupName);
    if (pcm) clip.buffer = device_.CreateBuffer(*pcm);
    const int index = static_cast<int>(clips_.size());
    clipIndex_.emplace(clip.id, index);
    clips_.push_back(std::move(clip));
    return index;
}

bool SoundLibrary::AddSound(const SoundDescription& s) {
    return AddSound(s, nullptr);
}

bool SoundLibrary::AddMusic(const MusicDescription& m) {
    return AddMusic(m, nullptr);
}

bool SoundLibrary::AddSound(const SoundDescription& s, const PcmBuffer* pcm) {
    Clip clip;
    clip.id = s.id;
    clip.groupName = s.group;
    clip.volume = Clamped(s.volume, 0.0f, 1.0f, 1.0f);
    clip.pitch = Clamped(s.pitch, kMinPitch, kMaxPitch, 1.0f);
    clip.pitchSteps = s.pitchSteps;
    clip.maxVoices = std::max(1, s.maxVoices);
    clip.loop = s.loop;
    clip.seconds = static_cast<float>(Synthesizer::LengthSamples(s)) / Synthesizer::kSampleRate;
    PcmBuffer own;
    if (!pcm && ShouldRender() && !clip.id.empty() && !clipIndex_.count(clip.id)) {
        own = Synthesizer::Render(s);
        pcm = &own;
    }
    return AddClip(std::move(clip), s.category, pcm) >= 0;
}

bool SoundLibrary::AddMusic(const MusicDescription& m, const PcmBuffer* pcm) {
    Clip clip;
    clip.id = m.id;
    clip.groupName = m.group;
    clip.volume = Clamped(m.volume, 0.0f, 1.0f, 1.0f);
    clip.maxVoices = 1;
    clip.loop = true;
    clip.seconds = static_cast<float>(Synthesizer::LengthSamples(m)) / Synthesizer::kSampleRate;
    clip.loopStart = static_cast<float>(Synthesizer::LoopStartSample(m)) / Synthesizer::kSampleRate;
    PcmBuffer own;
    if (!pcm && ShouldRender() && !clip.id.empty() && !clipIndex_.count(clip.id)) {
        own = Synthesizer::RenderMusic(m);
        pcm = &own;
    }
    return AddClip(std::move(clip), m.category, pcm) >= 0;
}

int SoundLibrary::FindClip(std::string_view id) const {
    auto it = clipIndex_.find(id);
    return it == clipIndex_.end() ? -1 : it->second;
}

bool SoundLibrary::Has(std::string_view id) const {
    return FindClip(id) >= 0;
}

std::vector<std::string> SoundLibrary::Ids() const {
    std::vector<std::string> ids;
    for (const Clip& c : clips_) ids.push_back(c.id);
    return ids;
}

float SoundLibrary::Seconds(std::string_view id) const {
    int c = FindClip(id);
    return c < 0 ? 0.0f : clips_[c].seconds;
}

std::string_view SoundLibrary::CategoryOf(std::string_view id) const {
    int c = FindClip(id);
    return c < 0 ? std::string_view() : std::string_view(categories_[clips_[c].category].name);
}

int SoundLibrary::FindCategory(std::string_view name) const {
    for (size_t i = 0; i < categories_.size(); ++i)
        if (categories_[i].name == name) return static_cast<int>(i);
    return -1;
}

int SoundLibrary::FindOrAddCategory(std::string_view name) {
    int c = FindCategory(name);
    if (c >= 0) return c;
    categories_.push_back({std::string(name), 1.0f});
    return static_cast<int>(categories_.size()) - 1;
}

std::vector<std::string> SoundLibrary::Categories() const {
    std::vector<std::string> names;
    for (const auto& c : categories_) names.push_back(c.name);
    return names;
}

void SoundLibrary::WarnUnknown(std::string_view id, std::string_view what) const {
    // Once per id: a missing sound asked for every frame must not flood the log.
    if (warned_.find(id) != warned_.end()) return;
    warned_.emplace(id);
    Log::Warning("Sound '" + std::string(id) + "' does not exist; " + std::string(what) + " ignored");
}

// ---- playing ----

bool SoundLibrary::Sounding(const Voice& v) const {
    return v.active && now_ < v.end;
}

int SoundLibrary::PickVoice(int clip) {
    const int maxVoices = clips_[clip].maxVoices;
    int own = 0, oldestOwn = -1, freeVoice = -1, oldestOneShot = -1, oldest = -1;
    for (int i = 0; i < static_cast<int>(voices_.size()); ++i) {
        const Voice& v = voices_[i];
        if (!Sounding(v)) {
            if (freeVoice < 0) freeVoice = i;
            continue;
        }
        if (v.clip == clip) {
            ++own;
            if (oldestOwn < 0 || v.start < voices_[oldestOwn].start) oldestOwn = i;
        }
        if (oldest < 0 || v.start < voices_[oldest].start) oldest = i;
        if (!clips_[v.clip].loop && (oldestOneShot < 0 || v.start < voices_[oldestOneShot].start)) oldestOneShot = i;
    }
    // A sound at its limit restarts its own oldest voice rather than crowd out others.
    if (own >= maxVoices) return oldestOwn;
    if (freeVoice >= 0) return freeVoice;
    // Steal a one-shot before a loop: a cut loop would not come back.
    return oldestOneShot >= 0 ? oldestOneShot : oldest;
}

float SoundLibrary::PitchFor(const Clip& clip, float playPitch) const {
    float semitones = 0.0f;
    if (!clip.pitchSteps.empty())
        semitones = clip.pitchSteps[std::min<size_t>(clip.stepIndex, clip.pitchSteps.size() - 1)];
    return std::clamp(clip.pitch * clip.pitchModifier * playPitch * std::exp2(semitones / 12.0f), kMinPitch, kMaxPitch);
}

float SoundLibrary::ClipGain(int clip) const {
    if (allMuted_ || outputMuted_ || clip < 0) return 0.0f;
    const Clip& c = clips_[clip];
    return c.volume * categories_[c.category].volume * mixer_.GroupGain(c.group);
}

void SoundLibrary::MarkDirty(int voice) {
    Voice& v = voices_[voice];
    if (!v.dirty) {
        v.dirty = true;
        dirty_.push_back(voice);
    }
}

SoundHandle SoundLibrary::Play(std::string_view id) {
    return Play(id, PlayOptions{});
}

SoundHandle SoundLibrary::Play(std::string_view id, const PlayOptions& options) {
    const int clip = FindClip(id);
    if (clip < 0) {
        WarnUnknown(id, "play");
        return {};
    }
    const int index = PickVoice(clip);
    Voice& v = voices_[index];
    Clip& c = clips_[clip];
    const float playVolume = Clamped(options.volume, 0.0f, 1.0f, 1.0f);
    const float playPitch = std::isnan(options.pitch) || options.pitch <= 0.0f ? 1.0f : options.pitch;
    ++v.generation;
    v.clip = clip;
    v.active = true;
    v.start = now_;
    v.pitch = PitchFor(c, playPitch);
    if (c.stepIndex < static_cast<int>(c.pitchSteps.size())) ++c.stepIndex;
    v.end = c.loop ? kForever : now_ + c.seconds / v.pitch;
    v.volume = playVolume;
    v.gain = v.volume * ClipGain(clip);
    v.needStart = true;
    v.needStop = false;
    MarkDirty(index);
    return {static_cast<uint32_t>(index), v.generation};
}

const SoundLibrary::Voice* SoundLibrary::Resolve(SoundHandle h) const {
    if (!h.Valid() || h.voice >= voices_.size()) return nullptr;
    const Voice& v = voices_[h.voice];
    return v.generation == h.generation ? &v : nullptr;
}

void SoundLibrary::Stop(SoundHandle handle) {
    const Voice* v = Resolve(handle);
    if (!v || !v->active) return;
    Voice& voice = voices_[handle.voice];
    voice.active = false;
    voice.needStart = false;
    voice.needStop = true;
    MarkDirty(static_cast<int>(handle.voice));
}

void SoundLibrary::Stop(std::string_view id) {
    const int clip = FindClip(id);
    if (clip < 0) {
        WarnUnknown(id, "stop");
        return;
    }
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (v.clip != clip || !v.active) continue;
        v.active = false;
        v.needStart = false;
        v.needStop = true;
        MarkDirty(static_cast<int>(i));
    }
}

void SoundLibrary::StopAll() {
    for (size_t i = 0; i < voices_.size(); ++i) {
        if (!voices_[i].active) continue;
        voices_[i].active = false;
        voices_[i].needStart = false;
        voices_[i].needStop = true;
        MarkDirty(static_cast<int>(i));
    }
}

bool SoundLibrary::IsPlaying(SoundHandle handle) const {
    const Voice* v = Resolve(handle);
    return v && Sounding(*v);
}

bool SoundLibrary::IsPlaying(std::string_view id) const {
    const int clip = FindClip(id);
    if (clip < 0) return false;
    for (const Voice& v : voices_)
        if (v.clip == clip && Sounding(v)) return true;
    return false;
}

int SoundLibrary::PlayingCount() const {
    int n = 0;
    for (const Voice& v : voices_) n += Sounding(v);
    return n;
}

void SoundLibrary::SetPitch(std::string_view id, float pitch) {
    const int clip = FindClip(id);
    if (clip < 0) return WarnUnknown(id, "pitch change");
    if (!(pitch > 0.0f) || std::isinf(pitch)) {
        Log::Warning("Sound '" + std::string(id) + "': pitch must be above 0; ignored");
        return;
    }
    clips_[clip].pitchModifier = pitch;
}

void SoundLibrary::ResetPitch(std::string_view id) {
    const int clip = FindClip(id);
    if (clip < 0) return WarnUnknown(id, "pitch reset");
    clips_[clip].pitchModifier = 1.0f;
    clips_[clip].stepIndex = 0;
}

float SoundLibrary::NextPitch(std::string_view id) const {
    const int clip = FindClip(id);
    if (clip < 0) return 0.0f;
    return PitchFor(clips_[clip], 1.0f);
}

float SoundLibrary::VoiceGain(SoundHandle handle) const {
    const Voice* v = Resolve(handle);
    return v && v->active ? v->gain : 0.0f;
}

float SoundLibrary::VoicePitch(SoundHandle handle) const {
    const Voice* v = Resolve(handle);
    return v && v->active ? v->pitch : 0.0f;
}

unsigned SoundLibrary::NativeSource(SoundHandle handle) const {
    const Voice* v = Resolve(handle);
    return v ? v->source : 0;
}

// ---- volume ----

void SoundLibrary::RefreshGains() {
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!Sounding(v)) continue;
        const float gain = v.volume * ClipGain(v.clip);
        if (gain != v.gain) {
            v.gain = gain;
            MarkDirty(static_cast<int>(i));
        }
    }
    for (MusicSource* m : music_) m->RefreshGain();
}

void SoundLibrary::MuteAll(bool mute) {
    if (allMuted_ == mute) return;
    allMuted_ = mute;
    RefreshGains();
}

void SoundLibrary::SetMuted(bool muted) {
    if (outputMuted_ == muted) return;
    outputMuted_ = muted;
    RefreshGains();
}

void SoundLibrary::SetCategoryVolume(std::string_view category, float volume) {
    const int c = FindCategory(category);
    if (c < 0 || std::isnan(volume)) {
        Log::Warning("Sound category '" + std::string(category) + "' does not exist or the volume is not a number; " +
                     "volume not changed");
        return;
    }
    const float v = std::clamp(volume, 0.0f, 1.0f);
    if (categories_[c].volume == v) return;
    categories_[c].volume = v;
    RefreshGains();
}

float SoundLibrary::CategoryVolume(std::string_view category) const {
    const int c = FindCategory(category);
    return c < 0 ? 1.0f : categories_[c].volume;
}

void SoundLibrary::OnMixerChanged() {
    if (mixer_.LayoutRevision() != mixerLayout_) {
        mixerLayout_ = mixer_.LayoutRevision();
        for (Clip& c : clips_) c.group = ResolveGroup(c.id, c.groupName);
    }
    RefreshGains();
}

// ---- frame ----

void SoundLibrary::Update(float deltaSeconds) {
    const double dt = std::isfinite(deltaSeconds) ? std::max(0.0f, deltaSeconds) : 0.0;
    now_ += dt;
    for (Voice& v : voices_)
        if (v.active && now_ >= v.end) v.active = false;
    for (MusicSource* m : music_) m->Advance(dt);
    Flush();
}

void SoundLibrary::Flush() {
    if (dirty_.empty()) return;
    if (!device_.IsOpen()) {
        for (int i : dirty_) voices_[i].dirty = voices_[i].needStart = voices_[i].needStop = false;
        dirty_.clear();
        return;
    }
    starts_.clear();
    for (int i : dirty_) {
        Voice& v = voices_[i];
        const ALuint src = v.source;
        v.dirty = false;
        if (!src) {
            v.needStart = v.needStop = false;
            continue;
        }
        if (v.needStart) {
            const Clip& c = clips_[v.clip];
            if (v.appliedBuffer != c.buffer) {
                // A source takes a new buffer only when stopped.
                alSourceStop(src);
                alSourcei(src, AL_BUFFER, static_cast<ALint>(c.buffer));
                v.appliedBuffer = c.buffer;
            }
            if (v.appliedLoop != c.loop) {
                alSourcei(src, AL_LOOPING, c.loop ? AL_TRUE : AL_FALSE);
                v.appliedLoop = c.loop;
            }
            alSourcef(src, AL_PITCH, v.pitch);
            alSourcef(src, AL_GAIN, v.gain);
            if (c.buffer) starts_.push_back(src);
        } else if (v.needStop) {
            alSourceStop(src);
        } else {
            alSourcef(src, AL_GAIN, v.gain);
        }
        v.needStart = v.needStop = false;
    }
    // Playing an already playing source restarts it, which is what a replay wants.
    if (!starts_.empty()) alSourcePlayv(static_cast<ALsizei>(starts_.size()), starts_.data());
    dirty_.clear();
    device_.CheckError("updating voices");
}

// ---- music sources ----

void SoundLibrary::Register(MusicSource* source) {
    music_.push_back(source);
}

void SoundLibrary::Unregister(MusicSource* source) {
    std::erase(music_, source);
}

}  // namespace Engine
