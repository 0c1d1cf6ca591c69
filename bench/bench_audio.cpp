// Sound library costs on the main thread, on OpenAL's output-less null device.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/SoundContentLoader.h"
#include "engine/audio/SoundLibrary.h"
#include "engine/audio/Synthesizer.h"
#include "engine/core/Log.h"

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

// Start-up: read, validate, synthesize and upload every sound and the music.
void BM_LoadSoundContent(benchmark::State& state) {
    setenv("ALSOFT_DRIVERS", "null", 1);
    Engine::Log::SetEnabled(false);
    for (auto _ : state) {
        Engine::SoundLibrary library;
        benchmark::DoNotOptimize(library.LoadDefaultContent());
    }
}
BENCHMARK(BM_LoadSoundContent)->Unit(benchmark::kMillisecond);

void BM_RenderMusic(benchmark::State& state) {
    Engine::SoundContent content =
        Engine::SoundContentLoader::LoadDirectory(Engine::SoundContentLoader::DefaultFolder());
    if (content.music.empty()) return state.SkipWithError("no music in content");
    for (auto _ : state) benchmark::DoNotOptimize(Engine::Synthesizer::RenderMusic(content.music.front()));
}
BENCHMARK(BM_RenderMusic)->Unit(benchmark::kMillisecond);

}  // namespace
