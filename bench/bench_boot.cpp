#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>

#include "engine/core/Log.h"
#include "engine/platform/NullPlatform.h"
#include "game/Game.h"
#include "host/FadeOut.h"
#include "host/PreloadController.h"

namespace {

// Start-up as a player meets it, on the null platform (content already in memory, an
// in-memory store, no sound): from building the game to the end of its first frame.
// Argument 0 is a player in no split-test group (the game is built before the first
// frame); 1 is the loading-screen group (the boot overlay and the first part of the game
// before the first frame). Reading content from disk and opening a store on disk are
// left out.
void BM_StartupToFirstFrame(benchmark::State& state) {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
    const bool loadingScreen = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto platform = std::make_unique<Engine::NullPlatform>();
        if (loadingScreen) platform->splitTestGroups["LoadingScreen"] = "Shown";
        Zentrova::Torvella::GameOptions options;
        options.mute = true;
        state.ResumeTiming();
        {
            Zentrova::Torvella::Game game(*platform, options);
            game.Frame(1.0 / 60.0);
            state.PauseTiming();
        }
        platform.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartupToFirstFrame)->ArgName("loadingScreen")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The frames behind the loading screen, each building one part of the game: the time of
// the longest one (what the bar and the overlay's fade might stutter by), measured by
// hand, with the sum of all of them as a counter. The frames after the build, which
// only wait for the minimum time, are left out.
void BM_LoadingScreenFrames(benchmark::State& state) {
    Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
    double total = 0;
    for (auto _ : state) {
        auto platform = std::make_unique<Engine::NullPlatform>();
        platform->splitTestGroups["LoadingScreen"] = "Shown";
        Zentrova::Torvella::GameOptions options;
        options.mute = true;
        Zentrova::Torvella::Game game(*platform, options);
        double longest = 0, sum = 0;
        for (int frame = 0; frame < 12; ++frame) {
            const auto start = std::chrono::steady_clock::now();
            game.Frame(1.0 / 60.0);
            const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            longest = std::max(longest, s);
            sum += s;
        }
        state.SetIterationTime(longest);
        total += sum;
    }
    state.counters["all_build_frames_ms"] = total * 1000.0 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadingScreenFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
