#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "engine/audio/MusicDescription.h"
#include "engine/audio/PcmBuffer.h"
#include "engine/audio/SoundDescription.h"

namespace Engine {

// Renders a batch of clips on worker threads of its own, reading each from the
// sound cache when a cache folder is given and storing what it had to render.
// The workers touch only their copies of the descriptions and this object's
// outbox; the owner (the sound library, on the main thread) takes finished
// clips from the outbox once a frame. Destroying it cancels the batch: the
// workers stop between layers or notes and are joined.
class SoundRenderer {
public:
    struct Job {
        int clip = -1;  // the owner's index, handed back with the result
        std::variant<SoundDescription, MusicDescription> description;
    };
    struct Result {
        int clip = -1;
        PcmBuffer pcm;
        bool fromCache = false;
        // Lines for the log: a cache file that could not be used or stored.
        std::vector<std::string> problems;
    };
    struct Options {
        std::filesystem::path cacheFolder;  // empty: no cache
        // This batch is everything that uses the folder: remove other clips' files.
        bool pruneCache = false;
        int threads = 0;  // 0: half the machine's cores, at most 4
    };

    // Nothing runs before Start.
    SoundRenderer(std::vector<Job> jobs, const Options& options);
    ~SoundRenderer();
    SoundRenderer(const SoundRenderer&) = delete;
    SoundRenderer& operator=(const SoundRenderer&) = delete;

    // Starts the workers (once).
    void Start();
    bool Started() const { return started_; }
    // Moves results finished so far to the end of `out`, in the order they were
    // finished, until they hold at least `maxSamples` samples (always one at least).
    void TakeFinished(std::vector<Result>& out, size_t maxSamples = SIZE_MAX);
    // Starts the workers if need be and blocks until every job has finished
    // (the results still wait to be taken).
    void Wait();
    // Every job finished and taken.
    bool Done() const;
    size_t JobCount() const { return jobs_.size(); }

private:
    void Work();
    Result Run(size_t index);

    std::vector<Job> jobs_;
    std::vector<uint64_t> keys_;
    Options options_;
    std::atomic<size_t> next_{0};
    std::atomic<bool> cancel_{false};
    std::atomic<bool> writeFailed_{false};
    std::mutex mutex_;
    std::vector<Result> outbox_;  // guarded by mutex_
    size_t finished_ = 0;         // guarded by mutex_
    size_t taken_ = 0;            // main thread only
    bool started_ = false;        // main thread only
    std::thread coordinator_;     // joins the other workers before it ends
};

}  // namespace Engine
