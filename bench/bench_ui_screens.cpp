#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/storage/Storage.h"
#include "engine/ui/Canvas.h"
#include "framework/menu/MenuFront.h"
#include "framework/menu/MenuSettings.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/ui/Menus.h"

// The program's allocations are counted at malloc, beneath the counting operator new of
// the interface benchmarks (only one program-wide operator new can exist), so these
// benchmarks can say whether a frame allocated.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
}
namespace {
std::atomic<long long> gMallocCalls{0};
}
extern "C" void* malloc(std::size_t size) {
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(std::size_t n, std::size_t size) {
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t size) {
    gMallocCalls.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}

namespace {

using Zentrova::Torvella::UI::MenuObjects;

// The game's menus on their own (no tower), on a 540 x 960 window, in frames of 1/60 s.
struct Menus {
    std::unique_ptr<Engine::Storage> storage = Engine::Storage::OpenInMemory();
    Engine::Scene scene;
    Engine::Scene::CurrentScope context{scene};
    MenuObjects made;

    Menus() {
        scene.services().Provide<Engine::Storage>(storage.get(), nullptr);
        Engine::Log::SetEnabled(false);
        scene.AddSystem<Engine::Input>()->SetScreenSize({540, 960}, {540, 960});
        made = Zentrova::Torvella::UI::BuildMenusFrom(scene, "ui/menus.json");
    }
    ~Menus() { Engine::Log::SetEnabled(true); }
    void Frame() { scene.Frame(1.0 / 60.0); }
    int RunUntil(bool (*done)(const MenuObjects&), int limit) {
        int frames = 0;
        while (!done(made) && frames < limit) {
            Frame();
            ++frames;
        }
        return frames;
    }
};

bool FrontReady(const MenuObjects& m) {
    return m.front->IsOpen() && !m.front->isAnimating;
}
bool SettingsOpen(const MenuObjects& m) {
    return m.settings->IsOpen() && !m.settings->isAnimating;
}
bool SettingsClosed(const MenuObjects& m) {
    return !m.settings->IsOpen();
}

// A frame with the front menu open and its entrance over. It must not allocate.
void BM_FrontMenuFrameAtRest(benchmark::State& state) {
    Menus menus;
    if (!menus.made.front) {
        state.SkipWithError("the menus were not built");
        return;
    }
    menus.RunUntil(&FrontReady, 600);
    for (int i = 0; i < 120; ++i) menus.Frame();  // past the play label's breath
    // The count must see an allocation, or "no allocation" would mean nothing.
    const long long probe = gMallocCalls.load();
    benchmark::DoNotOptimize(std::make_unique<int>(1));
    if (gMallocCalls.load() == probe) {
        state.SkipWithError("allocations are not being counted");
        return;
    }
    const long long before = gMallocCalls.load();
    for (auto _ : state) menus.Frame();
    const long long allocations = gMallocCalls.load() - before;
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["quads"] = static_cast<double>(menus.made.canvas->vertices().size() / 4);
    if (allocations != 0) state.SkipWithError("the front menu at rest allocated");
}
BENCHMARK(BM_FrontMenuFrameAtRest);

// The settings screen opened over the front menu and closed again, every frame of both
// transitions (about 0.5 s each) in one iteration.
void BM_SettingsOpenAndClose(benchmark::State& state) {
    Menus menus;
    if (!menus.made.settings) {
        state.SkipWithError("the menus were not built");
        return;
    }
    menus.RunUntil(&FrontReady, 600);
    int frames = 0;
    for (auto _ : state) {
        menus.made.settings->OpenMenu();
        frames += menus.RunUntil(&SettingsOpen, 600);
        menus.made.settings->CloseMenu();
        frames += menus.RunUntil(&SettingsClosed, 600);
    }
    state.counters["frames/cycle"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SettingsOpenAndClose)->Unit(benchmark::kMillisecond);

// Building the three screens from content, as the game does once at start-up.
void BM_BuildMenus(benchmark::State& state) {
    for (auto _ : state) {
        Menus menus;
        benchmark::DoNotOptimize(menus.made.front);
    }
}
BENCHMARK(BM_BuildMenus)->Unit(benchmark::kMillisecond);

}  // namespace
