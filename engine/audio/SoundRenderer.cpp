/*
 * Works through a batch of clips on background threads: each worker claims the next job index,
 * gets the samples from the cache or the synthesizer, and puts the result in an outbox under the
 * mutex. The owner empties that outbox in slices and counts what it took, which is how it learns
 * that the batch is over. Jobs and keys are filled in before any thread starts and do not change
 * afterwards, so the workers read them without the lock.
 */
#include "engine/audio/SoundRenderer.h"

#include <algorithm>

#include "engine/audio/SoundCache.h"
#include "engine/audio/Synthesizer.h"

namespace Engine {
namespace {

const std::string& IdOf(const SoundRenderer::Job& job) {
    return std::visit([](const auto& d) -> const std::string& { return d.id; }, job.description);
}

}  // namespace

SoundRenderer::SoundRenderer(std::vector<Job> jobs, const Options& options)
    : jobs_(std::move(jobs)), options_(options) {
    // keys_[i] belongs to jobs_[i]. All keys are computed up front because pruning needs the whole
    // set, not just those of the clips one worker handled.
    keys_.reserve(jobs_.size());
    for (const Job& job : jobs_)
        keys_.push_back(std::visit([](const auto& d) { return SoundCache::Key(d); }, job.description));
}

void SoundRenderer::Start() {
    if (started_) return;
    started_ = true;
    if (jobs_.empty()) return;
    int threads = options_.threads;
    // With 16 hardware threads this gives 8, clamped to 4. An unknown count is reported as 0 and
    // still gives one worker.
    if (threads <= 0) threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()) / 2, 1, 4);
    threads = std::min<int>(threads, static_cast<int>(jobs_.size()));
    // The caller starts one thread; that one starts the others, so the caller
    // (the main thread, at the end of a frame) does not pay for them all.
    coordinator_ = std::thread([this, threads] {
        std::vector<std::thread> helpers;
        helpers.reserve(threads - 1);
        // Counts from 1 because the coordinator is itself a worker: four threads means three
        // helpers.
        for (int t = 1; t < threads && !cancel_; ++t) helpers.emplace_back([this] { Work(); });
        Work();
        for (std::thread& t : helpers) t.join();
    });
}

SoundRenderer::~SoundRenderer() {
    // Must come before the join, which would otherwise wait for the whole batch to render.
    cancel_ = true;
    if (coordinator_.joinable()) coordinator_.join();
}

void SoundRenderer::Wait() {
    Start();
    if (coordinator_.joinable()) coordinator_.join();
}

void SoundRenderer::TakeFinished(std::vector<Result>& out, size_t maxSamples) {
    std::lock_guard lock(mutex_);
    // With a limit of 100 and three clips of 60 samples, two are taken (60 is still below 100, 120
    // is not) and the third waits for the next call.
    size_t n = 0, samples = 0;
    while (n < outbox_.size() && (n == 0 || samples < maxSamples)) samples += outbox_[n++].pcm.samples.size();
    taken_ += n;
    for (size_t i = 0; i < n; ++i) out.push_back(std::move(outbox_[i]));
    outbox_.erase(outbox_.begin(), outbox_.begin() + static_cast<std::ptrdiff_t>(n));
}

bool SoundRenderer::Done() const {
    return taken_ == jobs_.size();
}

void SoundRenderer::Work() {
    for (size_t k = next_++; k < jobs_.size() && !cancel_; k = next_++) {
        Result result = Run(k);
        // A cancelled render can come back empty, so it must not reach the owner as a clip.
        if (cancel_) return;
        bool last = false;
        {
            std::lock_guard lock(mutex_);
            outbox_.push_back(std::move(result));
            last = ++finished_ == jobs_.size();
        }
        // The last clip in: every cache write of the batch is done, so the folder
        // can lose what no longer belongs to it.
        if (last && options_.pruneCache && !options_.cacheFolder.empty())
            SoundCache::Prune(options_.cacheFolder, keys_);
    }
}

SoundRenderer::Result SoundRenderer::Run(size_t index) {
    const Job& job = jobs_[index];
    const uint64_t key = keys_[index];
    const auto* music = std::get_if<MusicDescription>(&job.description);
    const auto* sound = std::get_if<SoundDescription>(&job.description);
    Result result;
    result.clip = job.clip;
    const std::filesystem::path& folder = options_.cacheFolder;
    if (!folder.empty()) {
        const int expected = music ? Synthesizer::LengthSamples(*music) : Synthesizer::LengthSamples(*sound);
        std::string problem;
        if (auto pcm = SoundCache::Read(folder, key, expected, &problem)) {
            result.pcm = std::move(*pcm);
            result.fromCache = true;
            return result;
        }
        if (!problem.empty())
            result.problems.push_back("Audio: the cached sound '" + IdOf(job) + "' (" +
                                      SoundCache::FileFor(folder, key).filename().string() +
                                      ") is unusable: " + problem + "; rendering it again");
    }
    result.pcm = music ? Synthesizer::RenderMusic(*music, &cancel_) : Synthesizer::Render(*sound, &cancel_);
    // The cancel test also keeps an incomplete render from being stored under a valid key.
    if (cancel_ || folder.empty()) return result;
    std::string problem;
    // One line for a cache that cannot be written at all, not one per clip.
    if (!SoundCache::Write(folder, key, result.pcm, &problem) && !writeFailed_.exchange(true))
        result.problems.push_back("Audio: the sound cache cannot be written (" + problem +
                                  "); sounds will be synthesized again at the next launch");
    return result;
}

}  // namespace Engine
