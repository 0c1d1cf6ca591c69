// Sound library costs on the main thread, on OpenAL's output-less null device.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundContentLoader.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/audio/Synthesizer.h"
#include "engine/core/Log.h"
#include "game/audio/AudioBootstrap.h"

namespace {

std::unique_ptr<Engine::SoundLibrary> OpenLibrary(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    Engine::Log::SetEnabled(false);
    auto library = std::make_unique<Engine::SoundLibrary>();
    if (!library->HasDevice()) state.SkipWithError("no OpenAL null device");
    library->LoadDefaultContent();
    return library;
}

// A frame with 100 overlapping plays (more than the pool holds), then the
// frame's flush to the device: the whole main-thread cost of those plays.
void PlayFrames(benchmark::State& state, const std::vector<std::string>& ids) {
    auto library = OpenLibrary(state);
    for (auto _ : state) {
        for (int i = 0; i < 100; ++i) benchmark::DoNotOptimize(library->Play(ids[i % ids.size()]));
        library->Update(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}

void BM_Play100Overlapping(benchmark::State& state) {
    Engine::SoundContent content =
        Engine::SoundContentLoader::LoadDirectory(Engine::SoundContentLoader::DefaultFolder());
    std::vector<std::string> ids;
    for (const auto& s : content.sounds) ids.push_back(s.id);
    PlayFrames(state, ids);
}
BENCHMARK(BM_Play100Overlapping)->Unit(benchmark::kMicrosecond);

// The common burst: one sound many times (coins collected together).
void BM_Play100SameSound(benchmark::State& state) {
    PlayFrames(state, {"CurrencyPickup"});
}
BENCHMARK(BM_Play100SameSound)->Unit(benchmark::kMicrosecond);

// Every sound ready, waiting for it: read, validate, synthesize and upload every
// sound and the music (as tools load), with no cache.
void BM_LoadSoundContent(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    Engine::Log::SetEnabled(false);
    for (auto _ : state) {
        Engine::SoundLibrary library;
        benchmark::DoNotOptimize(library.LoadDefaultContent());
    }
}
BENCHMARK(BM_LoadSoundContent)->Unit(benchmark::kMillisecond);

// The same with a warm cache of rendered sounds: the samples are read and checked
// instead of synthesized (the cache is filled before the timing starts).
void BM_LoadSoundContentFromCache(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    Engine::Log::SetEnabled(false);
    const auto folder =
        std::filesystem::temp_directory_path() / ("torvella-bench-sound-cache-" + std::to_string(getpid()));
    Engine::SoundLibrary::LoadOptions options;
    options.cacheFolder = folder;
    {
        Engine::SoundLibrary warm;
        warm.LoadDefaultContent(options);
    }
    for (auto _ : state) {
        Engine::SoundLibrary library;
        benchmark::DoNotOptimize(library.LoadDefaultContent(options));
        if (library.ClipsSynthesized() != 0) state.SkipWithError("the cache was not used");
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_LoadSoundContentFromCache)->Unit(benchmark::kMillisecond);

// What sound costs the main thread up to and including the first frame, as the
// program starts it: creating the audio runtime (device asked for, content read and
// checked, every clip known) and the first frame's Update, which sets the device
// and the renderers going. Arg 1 is --mute (no device, nothing rendered), the
// baseline. Leaves out the background work itself and the shutdown that cancels it.
void BM_AudioStartupMainThread(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    Engine::Log::SetEnabled(false);
    Zentrova::Torvella::Audio::AudioRuntime::Options options;
    options.mute = state.range(0) != 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto runtime = Zentrova::Torvella::Audio::AudioRuntime::Create(options);
        runtime->Update(1.0f / 60.0f);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        benchmark::DoNotOptimize(runtime->LoadedCount());
    }
}
BENCHMARK(BM_AudioStartupMainThread)->ArgName("mute")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RenderMusic(benchmark::State& state) {
    Engine::SoundContent content =
        Engine::SoundContentLoader::LoadDirectory(Engine::SoundContentLoader::DefaultFolder());
    if (content.music.empty()) return state.SkipWithError("no music in content");
    for (auto _ : state) benchmark::DoNotOptimize(Engine::Synthesizer::RenderMusic(content.music.front()));
}
BENCHMARK(BM_RenderMusic)->Unit(benchmark::kMillisecond);

}  // namespace
