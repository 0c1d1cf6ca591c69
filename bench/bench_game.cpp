#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Input.h"
#include "engine/storage/Storage.h"
#include "engine/tween/TweenSystem.h"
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

// The whole game without drawing: input, physics, tweens, the scene from
// content, on an in-memory store. A tower of exactly `blocks` blocks.
class Game {
public:
    explicit Game(int blocks) : storage_(Engine::Storage::OpenInMemory()) {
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
    ~Game() {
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

// One frame of a run: the figure stands on the first ten blocks of a tower of
// N blocks while the next ones swing in on their schedule. The figure does not
// judge contacts here, so the run goes on for as long as the measurement.
void BM_GameFrame(benchmark::State& state) {
    Game game(static_cast<int>(state.range(0)));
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
BENCHMARK(BM_GameFrame)->Arg(100)->Arg(1000)->Arg(10000)->Iterations(3000)->Unit(benchmark::kMicrosecond);

// Starting a run: the old tower goes and the whole new one is built with its
// schedule, up to and including the blocks' first frame.
void BM_TowerBuild(benchmark::State& state) {
    Game game(static_cast<int>(state.range(0)));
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
