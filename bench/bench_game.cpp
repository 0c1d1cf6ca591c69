#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Input.h"
#include "engine/platform/NullPlatform.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "game/Game.h"
#include "game/GameScene.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"

namespace {

using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::Player;
using Zentrova::Torvella::Level::ChunksManager;

// The game scene alone without drawing: input, physics, tweens, the scene from
// content, on an in-memory store; no menus, statistics, markers or sound. A tower
// of exactly `blocks` blocks.
class BareScene {
public:
    explicit BareScene(int blocks) : storage_(Engine::Storage::OpenInMemory()) {
        Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
        Engine::Random::Global().Seed(1234);
        scene = std::make_unique<Engine::Scene>();
        context_ = std::make_unique<Engine::Scene::CurrentScope>(*scene);
        scene->services().Provide<Engine::Storage>(storage_.get(), nullptr);
        scene->AddSystem<Engine::Input>();
        scene->AddSystem<Engine::PhysicsWorld>();
        scene->AddSystem<Engine::TweenSystem>();
        Zentrova::Torvella::BuildGameScene(*scene, {});
        scene->Frame(1.0 / 60.0);
        gm = GameManager::instance;
        gm->endlessLevelNumber = 0;
        gm->levelNumber = blocks;
    }
    ~BareScene() {
        context_.reset();
        scene.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene->Frame(1.0 / 60.0);
    }

    std::unique_ptr<Engine::Storage> storage_;
    std::unique_ptr<Engine::Scene> scene;
    std::unique_ptr<Engine::Scene::CurrentScope> context_;
    GameManager* gm = nullptr;
};

// The game as the program builds it (menus, interface, score markers,
// statistics, sound objects, muted output) on the null platform, with the bot
// playing endless runs on a fixed tower of `blocks` blocks and the renderer
// preparing every frame as it does under a window.
class PlayedGame {
public:
    explicit PlayedGame(int blocks) {
        Engine::Log::SetConsoleLevel(Engine::LogLevel::Error);
        Engine::Random::Global().Seed(1234);
        Zentrova::Torvella::GameOptions o;
        o.autoplayRuns = 1000000;
        o.towerBlocks = blocks;
        o.mute = true;
        o.printLine = [this](const std::string& line) { NoteRun(line); };
        o.requestQuit = [] {};
        game = std::make_unique<Zentrova::Torvella::Game>(platform, o);
        // Culling, batching and the instance list as with a window; only the GL calls are left out.
        game->render().PrepareHeadless(true);
    }
    void Frame() { game->Frame(1.0 / 60.0); }
    // Blocks swinging in right now (those just above the top of the stack).
    int InFlight() const {
        ChunksManager* spawner = ChunksManager::instance;
        if (!spawner) return 0;
        int n = 0;
        for (int idx = spawner->LandedIndex() + 1;
             idx <= std::min(spawner->PlatformCount(), spawner->LandedIndex() + 8); ++idx)
            if (auto* p = spawner->PlatformAt(idx)) n += p->IsSwinging();
        return n;
    }
    void NoteRun(const std::string& line) {
        int run = 0, score = 0, jumpCount = 0, perfectCount = 0;
        if (std::sscanf(line.c_str(), "{\"run\":%d,\"score\":%d,\"jumps\":%d,\"perfect\":%d", &run, &score, &jumpCount,
                        &perfectCount) == 4) {
            ++runs;
            jumps += jumpCount;
            perfect += perfectCount;
        }
    }

    Engine::NullPlatform platform;
    std::unique_ptr<Zentrova::Torvella::Game> game;
    int runs = 0, jumps = 0, perfect = 0;
};

// One frame of the game as played, headless: the bot taps through the input
// system (landings, perfect and early ones, deliberate misses), runs end in
// deaths and end screens and start again through the menu, all within the
// timed span (five minutes of play); blocks swing in on their schedule (the
// in_flight counters say how many at a time); the interface, markers, statistics
// (with their background saves) and sound objects run; the renderer files what
// moved, culls, batches and lays out its instance list. Left out: the GL calls
// (measured under a window with --stats), the sound mix of a real device.
// Each frame is also timed on its own (two clock reads in the timed span) for
// the median frame: the mean carries the frames that start a run (the whole
// tower is built, see BM_TowerBuild) and end one (it is torn down);
// spike_us_per_frame says how much of the mean those frames are.
void BM_GameFrame(benchmark::State& state) {
    PlayedGame g(static_cast<int>(state.range(0)));
    // Into the first run: the menu has been left and blocks are on their way.
    for (int i = 0; i < 60 * 8; ++i) g.Frame();
    const int runs0 = g.runs, jumps0 = g.jumps, perfect0 = g.perfect;
    long frames = 0, inFlight = 0, inFlightSamples = 0, visible = 0, refiled = 0, cells = 0;
    int inFlightMost = 0;
    std::vector<double> each;
    each.reserve(static_cast<size_t>(state.max_iterations));
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        g.Frame();
        each.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
        if (++frames % 15 == 0) {
            state.PauseTiming();
            const int flying = g.InFlight();
            inFlight += flying;
            inFlightMost = std::max(inFlightMost, flying);
            ++inFlightSamples;
            visible += g.game->render().stats().visibleRenderers;
            refiled += g.game->render().stats().refiled;
            cells += g.game->render().stats().cellsTested;
            state.ResumeTiming();
        }
    }
    std::nth_element(each.begin(), each.begin() + static_cast<std::ptrdiff_t>(each.size() / 2), each.end());
    const double median = each.empty() ? 0.0 : each[each.size() / 2];
    state.counters["median_frame_us"] = median;
    // How much of the mean the few frames that build or tear down a tower carry: the
    // frames slower than four medians, their time spread over every frame.
    double spikes = 0;
    for (double us : each)
        if (us > 4.0 * median) spikes += us;
    state.counters["spike_us_per_frame"] = each.empty() ? 0.0 : spikes / static_cast<double>(each.size());
    state.counters["runs_ended"] = g.runs - runs0;
    state.counters["jumps"] = g.jumps - jumps0;
    state.counters["perfect"] = g.perfect - perfect0;
    state.counters["in_flight"] = inFlightSamples ? static_cast<double>(inFlight) / inFlightSamples : 0.0;
    state.counters["in_flight_most"] = inFlightMost;
    state.counters["visible"] = inFlightSamples ? static_cast<double>(visible) / inFlightSamples : 0.0;
    state.counters["refiled"] = inFlightSamples ? static_cast<double>(refiled) / inFlightSamples : 0.0;
    state.counters["cells"] = inFlightSamples ? static_cast<double>(cells) / inFlightSamples : 0.0;
}
BENCHMARK(BM_GameFrame)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(60 * 60 * 5)->Unit(benchmark::kMicrosecond);

// The game scene alone, its figure standing on the first ten blocks of a tower of
// N blocks while the next ones swing in one at a time; no taps, no menus, no
// statistics, no sound objects, no render preparation. A floor under BM_GameFrame.
void BM_SceneFrameWithoutPlay(benchmark::State& state) {
    BareScene game(static_cast<int>(state.range(0)));
    game.gm->GameStart();
    ChunksManager* spawner = ChunksManager::instance;
    for (int idx = 1; idx <= 10; ++idx) spawner->PlatformAt(idx)->MoveToFinalPosition();
    Player* player = Player::Instance;
    player->transform().SetPosition(glm::vec3(0.0f, 10.0f, -8.7f));
    player->canUpdate = false;
    // Into the schedule: later blocks are on their way in.
    game.Frames(900);
    int swinging = 0;
    for (auto _ : state) {
        game.scene->Frame(1.0 / 60.0);
    }
    for (int idx = 1; idx <= spawner->PlatformCount(); ++idx) swinging += spawner->PlatformAt(idx)->IsSwinging();
    state.counters["swinging"] = swinging;
    state.counters["objects"] = static_cast<double>(game.scene->ObjectCount());
}
BENCHMARK(BM_SceneFrameWithoutPlay)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Starting a run: the old tower goes and the whole new one is built with its
// schedule, up to and including the blocks' first frame.
void BM_TowerBuild(benchmark::State& state) {
    BareScene game(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        game.gm->GameStart();
        game.scene->Frame(1.0 / 60.0);
        state.PauseTiming();
        ChunksManager::instance->removeOldRun();
        game.scene->DestroyPending();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TowerBuild)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
