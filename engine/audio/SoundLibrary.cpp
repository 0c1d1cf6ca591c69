/*
 * Keeps a table of clips and a fixed pool of voices, and turns plays, stops and volume changes
 * into work for OpenAL. Loading registers a clip first and fills in its samples later: Load hands
 * jobs to a renderer, and CollectRendered uploads the results and marks the clips ready. Play
 * picks a voice, fills in its state and marks it dirty; nothing reaches a source until Flush walks
 * the dirty list. Update drives it all in order: clock, device, finished renders, expired voices,
 * music, then Flush. Clips and categories are never removed, so voices, jobs and the id map can
 * refer to them by plain index.
 */
#include "engine/audio/SoundLibrary.h"

#include <AL/al.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include "engine/audio/MusicSource.h"
#include "engine/audio/SoundContentLoader.h"
#include "engine/audio/SoundRenderer.h"
#include "engine/audio/Synthesizer.h"
#include "engine/core/Log.h"

namespace Engine {
namespace {

// The lower bound also keeps the division by pitch in Play finite: at 0.05 a clip lasts 20 times
// its length. The upper bound of 8 is three octaves up.
constexpr float kMinPitch = 0.05f;
constexpr float kMaxPitch = 8.0f;
// End time of a looping voice. Being an ordinary number, it lets Sounding and Update compare loops
// with the clock like everything else.
constexpr double kForever = 1e300;
// Samples handed to the device per Update at most (plus one clip): a frame that
// would take the whole music and every effect at once would stall.
constexpr size_t kUploadSamplesPerUpdate = 1u << 19;

// Volumes and pitches from code may be anything; content is checked on load.
float Clamped(float v, float lo, float hi, float fallback) {
    // NaN compares false with both bounds, so clamp alone would let it through; infinities do end
    // up at a bound.
    return std::isnan(v) ? fallback : std::clamp(v, lo, hi);
}

// The values are given by position, so their order must follow that of AudioDevice::Options.
AudioDevice::Options DeviceOptions(const SoundLibrary::Options& o) {
    return {o.openDevice, o.deviceName, o.outputProbe, o.openInBackground};
}

}  // namespace

SoundLibrary::SoundLibrary() : SoundLibrary(Options{}) {}

SoundLibrary::SoundLibrary(const Options& options)
    : device_(DeviceOptions(options)), outputMuted_(options.muted), renderWithoutDevice_(options.renderWithoutDevice) {
    // The pool exists from the start, even with no device, because voices also carry the tracked
    // state. When the device opens in the background the sources are added later, by
    // OnDeviceSettled.
    voices_.resize(static_cast<size_t>(std::clamp(options.voices, 1, 256)));
    if (device_.IsOpen()) AttachSources();
    // MarkDirty lists a voice at most once, so a capacity of one entry per voice is enough for
    // both lists.
    dirty_.reserve(voices_.size());
    starts_.reserve(voices_.size());
    // Recorded before the callback is set, so that a mere volume change does not look like a new
    // layout to OnMixerChanged.
    mixerLayout_ = mixer_.LayoutRevision();
    mixer_.SetOnChanged([this] { OnMixerChanged(); });
}

SoundLibrary::~SoundLibrary() {
    // Renders under way are cancelled and their threads joined before anything goes.
    renderers_.clear();
    // The callback captures this and uses the clips, voices and music list, which are destroyed
    // before mixer_ because they are declared after it.
    mixer_.SetOnChanged(nullptr);
    for (MusicSource* m : music_) m->Detach();
    music_.clear();
    std::vector<unsigned> sources;
    for (const Voice& v : voices_)
        if (v.source) sources.push_back(v.source);
    // Sources go before buffers: OpenAL refuses to delete a buffer that is still attached to a
    // source.
    device_.DeleteSources(sources);
    for (const Clip& c : clips_) device_.DeleteBuffer(c.buffer);
}

// Fits the pool to the sources the device really gave. Asked for 32 and given 20, the pool shrinks
// to 20 voices; given none, one voice stays with source 0, which Flush skips.
void SoundLibrary::AttachSources() {
    std::vector<unsigned> sources = device_.CreateSources(static_cast<int>(voices_.size()));
    // The pool is what the device gives; with no sources at all it still tracks one voice.
    voices_.resize(std::max<size_t>(1, sources.size()));
    for (size_t i = 0; i < sources.size(); ++i) voices_[i].source = sources[i];
    // Changes may already be pending for voices that were just cut off; Flush would index past the
    // end of the pool with them.
    std::erase_if(dirty_, [this](int i) { return i >= static_cast<int>(voices_.size()); });
}

void SoundLibrary::OnDeviceSettled() {
    // Nothing rendered is playable before this, so no voice is sounding yet.
    if (device_.IsOpen()) AttachSources();
}

// For the calls that need samples uploaded before they return. ShouldRender is also true while the
// device is opening, so they wait here until it is known whether there is one to upload to.
void SoundLibrary::SettleDevice() {
    if (device_.WaitUntilOpened()) OnDeviceSettled();
}

// ---- content ----

int SoundLibrary::Load(const SoundContent& content) {
    return Load(content, LoadOptions{});
}

// Registers each clip, then queues those that need samples as jobs carrying the clip's index. The
// result counts clips registered, not clips ready: with background set, they may all still be
// rendering on return.
int SoundLibrary::Load(const SoundContent& content, const LoadOptions& options) {
    // Comes before the clips, because AddClip looks their groups up in the mixer. Content without
    // a layout leaves the current one in place.
    if (!content.mixer.empty()) mixer_.Configure(content.mixer);
    // Every clip is known at once; what needs samples goes to the renderer.
    std::vector<SoundRenderer::Job> sounds, music;
    int added = 0;
    for (const SoundDescription& s : content.sounds) {
        const int clip = RegisterSound(s);
        if (clip < 0) continue;
        ++added;
        if (ShouldRender()) sounds.push_back({clip, s});
    }
    for (const MusicDescription& m : content.music) {
        const int clip = RegisterMusic(m);
        if (clip < 0) continue;
        ++added;
        if (ShouldRender()) music.push_back({clip, m});
    }
    if (sounds.empty() && music.empty()) return added;
    // Music first: it is the longest job and would otherwise finish last.
    std::vector<SoundRenderer::Job> jobs = std::move(music);
    for (auto& job : sounds) jobs.push_back(std::move(job));
    // Set before the renderer exists: Play drops clips that are not ready, and CollectRendered
    // accepts results only for those. Each job counted in pending_ is taken off again when its
    // clip is uploaded.
    for (const auto& job : jobs) clips_[job.clip].ready = false;
    pending_ += static_cast<int>(jobs.size());

    SoundRenderer::Options renderOptions;
    renderOptions.cacheFolder = options.cacheFolder;
    renderOptions.pruneCache = options.pruneCache;
    renderOptions.threads = options.threads;
    // Loading in the foreground may take the whole machine; in the background the
    // renderer's own default leaves most of it to the game.
    if (!options.background && renderOptions.threads <= 0)
        renderOptions.threads = static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
    renderers_.push_back(std::make_unique<SoundRenderer>(std::move(jobs), renderOptions));
    // Waits for every renderer, so a foreground load also finishes background loads that were
    // begun earlier.
    if (!options.background) WaitUntilReady();
    return added;
}

// The device must be settled first, since CollectRendered returns without taking anything while it
// is opening. SIZE_MAX lifts the limit that Update puts on one frame's uploads.
void SoundLibrary::WaitUntilReady() {
    SettleDevice();
    for (auto& renderer : renderers_) renderer->Wait();
    CollectRendered(SIZE_MAX);
}

// Takes finished clips until about maxSamples samples are in hand and leaves the rest for the next
// call. With Update's limit of 524288, if the first renderer yields 400000 samples, the next is
// asked for at most 124288. The check at the top of the loop keeps that subtraction from wrapping
// below zero.
void SoundLibrary::CollectRendered(size_t maxSamples) {
    // Clips wait in the renderers until it is known where their samples go.
    if (renderers_.empty() || device_.Opening()) return;
    std::vector<SoundRenderer::Result> finished;
    size_t samples = 0;
    for (auto& renderer : renderers_) {
        if (samples >= maxSamples) break;
        const size_t before = finished.size();
        renderer->TakeFinished(finished, maxSamples - samples);
        for (size_t i = before; i < finished.size(); ++i) samples += finished[i].pcm.samples.size();
    }
    std::erase_if(renderers_, [](const auto& r) { return r->Done(); });
    for (SoundRenderer::Result& r : finished) {
        for (const std::string& line : r.problems) Log::Warning(line);
        Clip& clip = clips_[r.clip];
        // A clip is accepted once; a second result for it would lower pending_ twice and replace a
        // buffer that voices may be using.
        if (clip.ready) continue;
        (r.fromCache ? fromCache_ : synthesized_) += 1;
        // The buffer must be in place before the clip is marked ready and before the music sources
        // waiting for it are told.
        Upload(r.clip, r.pcm);
        clip.ready = true;
        --pending_;
        for (MusicSource* m : music_)
            if (m->clip_ == r.clip) m->OnClipReady();
    }
}

int SoundLibrary::LoadDirectory(const std::filesystem::path& folder) {
    return LoadDirectory(folder, LoadOptions{});
}

int SoundLibrary::LoadDefaultContent() {
    return LoadDefaultContent(LoadOptions{});
}

namespace {
// The reader keeps its lines for whoever reports them; loading here has no one else.
SoundContent Logged(SoundContent content) {
    for (const std::string& line : content.errors) Log::Error(line);
    return content;
}
}  // namespace

int SoundLibrary::LoadDirectory(const std::filesystem::path& folder, const LoadOptions& options) {
    return Load(Logged(SoundContentLoader::LoadDirectory(folder)), options);
}

int SoundLibrary::LoadDefaultContent(const LoadOptions& options) {
    return Load(Logged(SoundContentLoader::LoadContent()), options);
}

// The fallback changes only the index. The clip keeps the group name it asked for, so
// OnMixerChanged can find the right group once a later layout has it.
int SoundLibrary::ResolveGroup(std::string_view id, std::string_view group) const {
    int g = mixer_.FindGroup(group);
    if (g >= 0) return g;
    g = mixer_.DefaultGroup();
    Log::Warning("Sound '" + std::string(id) + "': mixer group '" + std::string(group) + "' does not exist; using '" +
                 std::string(mixer_.GroupName(g)) + "'");
    return g;
}

// The first clip with an id keeps it, and a later one is refused before it can add a category. The
// index is the table's size before the push, and it stays valid because clips are only ever
// appended.
int SoundLibrary::AddClip(Clip clip, std::string_view category) {
    if (clip.id.empty() || clipIndex_.count(clip.id)) {
        Log::Error("Sound '" + clip.id + "' has an empty or taken id; not added");
        return -1;
    }
    clip.category = FindOrAddCategory(category);
    clip.group = ResolveGroup(clip.id, clip.groupName);
    const int index = static_cast<int>(clips_.size());
    // Must come before the push, which moves the clip and its id away.
    clipIndex_.emplace(clip.id, index);
    clips_.push_back(std::move(clip));
    return index;
}

// With no samples the buffer stays 0: plays of the clip are still tracked, but Flush starts
// nothing for them.
void SoundLibrary::Upload(int clip, const PcmBuffer& pcm) {
    if (!pcm.samples.empty()) clips_[clip].buffer = device_.CreateBuffer(pcm);
}

// Renders on the calling thread and uploads before returning, so the clip keeps its default of
// ready and never counts as pending.
bool SoundLibrary::AddSound(const SoundDescription& s) {
    SettleDevice();
    const int clip = RegisterSound(s);
    if (clip >= 0 && ShouldRender()) Upload(clip, Synthesizer::Render(s));
    return clip >= 0;
}

bool SoundLibrary::AddMusic(const MusicDescription& m) {
    SettleDevice();
    const int clip = RegisterMusic(m);
    if (clip >= 0 && ShouldRender()) Upload(clip, Synthesizer::RenderMusic(m));
    return clip >= 0;
}

int SoundLibrary::RegisterSound(const SoundDescription& s) {
    Clip clip;
    clip.id = s.id;
    clip.groupName = s.group;
    clip.volume = Clamped(s.volume, 0.0f, 1.0f, 1.0f);
    clip.pitch = Clamped(s.pitch, kMinPitch, kMaxPitch, 1.0f);
    clip.pitchSteps = s.pitchSteps;
    // At least 1: with a limit of 0, PickVoice would find 0 voices in use, take the limit as
    // reached and return -1 for a sound that is not playing.
    clip.maxVoices = std::max(1, s.maxVoices);
    clip.loop = s.loop;
    // Computed from the description without rendering, so lengths and end times are right with no
    // device or while the samples are still on their way.
    clip.seconds = static_cast<float>(Synthesizer::LengthSamples(s)) / Synthesizer::kSampleRate;
    return AddClip(std::move(clip), s.category);
}

int SoundLibrary::RegisterMusic(const MusicDescription& m) {
    Clip clip;
    clip.id = m.id;
    clip.groupName = m.group;
    clip.volume = Clamped(m.volume, 0.0f, 1.0f, 1.0f);
    // Together with the loop flag this means that playing the same music again on the voice pool
    // restarts its one voice instead of layering a second copy.
    clip.maxVoices = 1;
    clip.loop = true;
    clip.seconds = static_cast<float>(Synthesizer::LengthSamples(m)) / Synthesizer::kSampleRate;
    clip.loopStart = static_cast<float>(Synthesizer::LoopStartSample(m)) / Synthesizer::kSampleRate;
    return AddClip(std::move(clip), m.category);
}

int SoundLibrary::FindClip(std::string_view id) const {
    // The transparent hash and comparison let a string_view be looked up without building a string
    // for each call.
    auto it = clipIndex_.find(id);
    return it == clipIndex_.end() ? -1 : it->second;
}

bool SoundLibrary::Has(std::string_view id) const {
    return FindClip(id) >= 0;
}

bool SoundLibrary::IsReady(std::string_view id) const {
    const int c = FindClip(id);
    return c >= 0 && clips_[c].ready;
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
    // The view points into categories_, so use it or copy it before anything adds a new category.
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
    // Both tests matter: a clip of zero length gets an end equal to now_, so it is active but
    // never sounds.
    return v.active && now_ < v.end;
}

// One pass gathers every candidate, then the choice is made in order: own oldest voice at the
// limit, first free voice, oldest one-shot, oldest of all. With a limit of 4 and four plays
// sounding, a fifth takes the oldest of those four even if other voices are free. Plays of one
// frame share a start time, and the strict comparison then keeps the lowest index. The result is a
// valid index, because a pool with no free voice has an oldest one.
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

// Twelve semitones double the pitch. With steps 0, 2, 4 and everything else at 1, successive plays
// get 1, about 1.12, about 1.26, and then 1.26 again, because an index past the end is held at the
// last entry.
float SoundLibrary::PitchFor(const Clip& clip, float playPitch) const {
    float semitones = 0.0f;
    if (!clip.pitchSteps.empty())
        semitones = clip.pitchSteps[std::min<size_t>(clip.stepIndex, clip.pitchSteps.size() - 1)];
    return std::clamp(clip.pitch * clip.pitchModifier * playPitch * std::exp2(semitones / 12.0f), kMinPitch, kMaxPitch);
}

// The part of the gain that all plays of a clip share; callers multiply it by the voice's own play
// volume. For example 0.8 for the clip, 0.5 for the category and 0.5 for the group give 0.2.
float SoundLibrary::ClipGain(int clip) const {
    // Muting only zeroes the gain. Voices keep running on the clock, so a sound unmuted halfway is
    // heard from where it has got to.
    if (allMuted_ || outputMuted_ || clip < 0) return 0.0f;
    const Clip& c = clips_[clip];
    return c.volume * categories_[c.category].volume * mixer_.GroupGain(c.group);
}

// The flag keeps a voice from being listed twice. Later changes in the same frame just overwrite
// its fields, and Flush sends the final state.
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
    // Still rendering: dropped, and its pitch steps do not move.
    if (!clips_[clip].ready) return {};
    const int index = PickVoice(clip);
    Voice& v = voices_[index];
    Clip& c = clips_[clip];
    const float playVolume = Clamped(options.volume, 0.0f, 1.0f, 1.0f);
    // An unusable pitch counts as 1; an infinite one passes here and is held at the maximum by
    // PitchFor.
    const float playPitch = std::isnan(options.pitch) || options.pitch <= 0.0f ? 1.0f : options.pitch;
    // Makes handles to the voice's earlier plays stale. The source and the applied fields are left
    // alone, since they describe what the device holds rather than this play.
    ++v.generation;
    v.clip = clip;
    v.active = true;
    v.start = now_;
    // Read before the step index moves, so the first play after a reset gets the first step. The
    // index stops at the number of steps.
    v.pitch = PitchFor(c, playPitch);
    if (c.stepIndex < static_cast<int>(c.pitchSteps.size())) ++c.stepIndex;
    // A higher pitch plays faster: 0.3 seconds at pitch 1.5 ends after 0.2.
    v.end = c.loop ? kForever : now_ + c.seconds / v.pitch;
    v.volume = playVolume;
    v.gain = v.volume * ClipGain(clip);
    v.needStart = true;
    // Drops a stop asked for earlier in the frame; the start replaces whatever the source was
    // playing.
    v.needStop = false;
    MarkDirty(index);
    return {static_cast<uint32_t>(index), v.generation};
}

// Null for an invalid or stale handle. The range check also covers handles to voices that
// AttachSources has cut off. A voice that has ended but was not reused still resolves, so callers
// test active or Sounding themselves.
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
    // A play stopped in the frame it began is never started. The stop is still sent, because the
    // source may be sounding an earlier play that this one replaced.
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

// Generations do not change here, so handles still resolve, but their plays are no longer active
// and report a gain and pitch of 0.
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
    // Written as a negation so that NaN is refused too.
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
    // Only reads the step index, so asking does not use up a step.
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
    // Does not look at active, so the source is still given after the play has ended, until the
    // voice is reused.
    return v ? v->source : 0;
}

// ---- volume ----

void SoundLibrary::RefreshGains() {
    for (size_t i = 0; i < voices_.size(); ++i) {
        Voice& v = voices_[i];
        if (!Sounding(v)) continue;
        const float gain = v.volume * ClipGain(v.clip);
        // Only real changes are marked, which spares the device calls for voices the change does
        // not touch. A voice with a start pending simply starts with the new gain.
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

// Categories come into being with their first clip, so a volume set before any such clip is
// registered is refused, not remembered.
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
    // A new layout may put other groups at the old indices, so every clip looks its group up again
    // by name. This has to precede RefreshGains, which reads those indices; a plain volume change
    // skips it.
    if (mixer_.LayoutRevision() != mixerLayout_) {
        mixerLayout_ = mixer_.LayoutRevision();
        for (Clip& c : clips_) c.group = ResolveGroup(c.id, c.groupName);
    }
    RefreshGains();
}

// ---- frame ----

void SoundLibrary::Update(float deltaSeconds) {
    // Negative, NaN and infinite times count as 0, so the clock never runs backwards and one bad
    // frame time cannot end every sound.
    const double dt = std::isfinite(deltaSeconds) ? std::max(0.0f, deltaSeconds) : 0.0;
    now_ += dt;
    // Background work begins after the first frame, so it never competes with
    // building the scene or drawing that frame.
    device_.BeginOpening();
    for (auto& renderer : renderers_) renderer->Start();
    // Polled before collecting, so clips that were held back for the device can be uploaded in the
    // same Update that finds it open.
    if (device_.Poll()) OnDeviceSettled();
    CollectRendered(kUploadSamplesPerUpdate);
    // No stop is sent: loops never get here, and a one-shot's source runs out by itself.
    for (Voice& v : voices_)
        if (v.active && now_ >= v.end) v.active = false;
    for (MusicSource* m : music_) m->Advance(dt);
    Flush();
}

// Brings each dirty voice's source up to date in one of three ways: start, stop, or gain only.
// Play and Stop each clear the other's flag, so a voice never asks for both. Starts are gathered
// and issued together at the end.
void SoundLibrary::Flush() {
    if (dirty_.empty()) return;
    if (!device_.IsOpen()) {
        // Dropped rather than kept, so a device that opens later does not start sounds from the
        // past. Their tracked state is not affected.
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
            // The applied fields remember what the source was last given, so replaying the same
            // clip on a voice skips these calls.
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
            // Pitch is sent only with a start, since it is fixed for the whole play; gain can also
            // change later, in the last branch.
            alSourcef(src, AL_PITCH, v.pitch);
            alSourcef(src, AL_GAIN, v.gain);
            // A clip without samples is not started, and the buffer change above has already
            // silenced whatever the source played before.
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
    // The list does not own the sources. Each must be unregistered or detached before it is
    // destroyed, because Update, RefreshGains and CollectRendered call through these pointers.
    music_.push_back(source);
}

void SoundLibrary::Unregister(MusicSource* source) {
    std::erase(music_, source);
}

}  // namespace Engine
