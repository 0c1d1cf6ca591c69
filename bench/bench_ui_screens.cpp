#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Input.h"
#include "engine/storage/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ScrollRect.h"
#include "framework/menu/MenuSettings.h"
#include "game/GameScene.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/level_manager/LevelsSetup.h"
#include "game/ui/GameScreens.h"
#include "game/ui/LevelSelectMenu.h"
#include "game/ui/MainMenu.h"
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

// The game's menus on their own (no tower), on a 540 x 960 window, in frames of 1/60 s;
// with `withGame`, over the game's scene and its preset levels (the level select's pages
// and themes need them).
struct Menus {
    std::unique_ptr<Engine::Storage> storage = Engine::Storage::OpenInMemory();
    Engine::Scene scene;
    Engine::Scene::CurrentScope context{scene};
    MenuObjects made;

    explicit Menus(bool withGame = false) {
        scene.services().Provide<Engine::Storage>(storage.get(), nullptr);
        Engine::Log::SetEnabled(false);
        scene.AddSystem<Engine::Input>()->SetScreenSize({540, 960}, {540, 960});
        if (withGame) {
            scene.AddSystem<Engine::PhysicsWorld>();
            scene.AddSystem<Engine::TweenSystem>();
            Zentrova::Torvella::BuildGameScene(scene, {});
            Zentrova::Torvella::BuildLevels(scene, "");
        }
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

bool MainMenuReady(const MenuObjects& m) {
    return m.mainMenu->IsShown();
}
bool SettingsOpen(const MenuObjects& m) {
    return m.settings->IsOpen() && !m.settings->isAnimating;
}
bool SettingsClosed(const MenuObjects& m) {
    return !m.settings->IsOpen();
}

// A frame with the main menu open and its entrance over (the in-run pieces, the hidden
// level select, pause menu and dialog included). It must not allocate.
void BM_MainMenuFrameAtRest(benchmark::State& state) {
    Menus menus;
    if (!menus.made.mainMenu) {
        state.SkipWithError("the menus were not built");
        return;
    }
    menus.RunUntil(&MainMenuReady, 600);
    for (int i = 0; i < 120; ++i) menus.Frame();  // past the entrance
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
    if (allocations != 0) state.SkipWithError("the main menu at rest allocated");
}
BENCHMARK(BM_MainMenuFrameAtRest);

// One page of the level select turned with its arrow, as a player does: every frame from
// the press until the pager rests on the next page, the theme of the page it arrives on
// applied (sky, fog, decorations, block colours) and the next turn back. No drawing.
void BM_LevelSelectPageTurn(benchmark::State& state) {
    Menus menus(true);
    auto* pages = menus.made.levelSelect;
    if (!pages || !menus.made.mainMenu) {
        state.SkipWithError("the menus were not built");
        return;
    }
    menus.RunUntil(&MainMenuReady, 600);
    menus.made.screens->OpenLevelSelect();
    for (int i = 0; i < 120; ++i) menus.Frame();
    int frames = 0, page = 0;
    for (auto _ : state) {
        if (page == 0)
            pages->ScrollRight();
        else
            pages->ScrollLeft();
        page = 1 - page;
        const float goal = pages->scrollBreakpoints[static_cast<size_t>(page)];
        auto resting = [&] {
            return pages->fixedTarget == -1 && pages->nearest == page &&
                   std::abs(pages->scroll->content()->anchoredPosition().x - goal) < 1.0f;
        };
        for (int guard = 0; !resting() && guard < 10000; ++guard) {
            menus.Frame();
            ++frames;
        }
    }
    state.counters["frames/turn"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelSelectPageTurn)->Unit(benchmark::kMillisecond);

// The settings screen opened over the front menu and closed again, every frame of both
// transitions (about 0.5 s each) in one iteration.
void BM_SettingsOpenAndClose(benchmark::State& state) {
    Menus menus;
    if (!menus.made.settings) {
        state.SkipWithError("the menus were not built");
        return;
    }
    menus.RunUntil(&MainMenuReady, 600);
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

// Building every screen from content (the main menu, the level select and its tiles'
// template, the in-run pieces, the pause menu, the dialog, the new-best screen, the
// settings), as the game does once at start-up; the tiles themselves are made when the
// level select first shows.
void BM_BuildMenus(benchmark::State& state) {
    for (auto _ : state) {
        Menus menus;
        benchmark::DoNotOptimize(menus.made.mainMenu);
    }
}
BENCHMARK(BM_BuildMenus)->Unit(benchmark::kMillisecond);

}  // namespace
