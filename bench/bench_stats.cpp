#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/storage/Storage.h"
#include "framework/events/GameEventManager.h"
#include "framework/stats/StatManager.h"
#include "framework/stats/StatsData.h"

namespace {

using Zentrova::Framework::Events::GameEventArgs;
using Zentrova::Framework::Events::GameEventManager;
using Zentrova::Framework::Stats::StatManager;
using Zentrova::Framework::Stats::StatsData;

// The game's statistics in a scene, on a store on disk as the game has it.
class StatsBench {
public:
    StatsBench() {
        std::string pattern = (std::filesystem::temp_directory_path() / "torvella-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        storage_ = Engine::Storage::Open(dir_);
        scene_ = std::make_unique<Engine::Scene>();
        context_ = std::make_unique<Engine::Scene::CurrentScope>(*scene_);
        scene_->services().Provide<Engine::Storage>(storage_.get(), nullptr);
        Engine::ContentErrors errors;
        manager_ = scene_->CreateObject("StatManager")
                       ->AddComponent<StatManager>(StatsData::Load(StatsData::kDefaultFile, errors));
        // Full lists, as after many runs.
        auto& bus = GameEventManager::Instance();
        for (int i = 0; i < 20; ++i) bus.Notify("UpdateScore", {i * 7});
    }
    ~StatsBench() {
        context_.reset();
        scene_.reset();
        storage_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    StatManager& manager() { return *manager_; }

private:
    std::filesystem::path dir_;
    std::unique_ptr<Engine::Storage> storage_;
    std::unique_ptr<Engine::Scene> scene_;
    std::unique_ptr<Engine::Scene::CurrentScope> context_;
    StatManager* manager_ = nullptr;
};

// One "UpdateJumps" notification through the bus to the statistics fed by it (a total
// and a top) and their "UpdateJumpsUpdate" notification.
void BM_StatEvent(benchmark::State& state) {
    StatsBench bench;
    auto& bus = GameEventManager::Instance();
    const GameEventArgs args{3};
    for (auto _ : state) {
        bus.Notify("UpdateJumps", args);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StatEvent);

// The main thread's share of the delayed save of every statistic: the copy and the
// hand-over to the worker. The write itself is waited for outside the timing.
void BM_SaveAllStatsMainThread(benchmark::State& state) {
    StatsBench bench;
    for (auto _ : state) {
        bench.manager().SaveAllStatsAsync();
        state.PauseTiming();
        bench.manager().WaitForSaves();
        state.ResumeTiming();
    }
    state.counters["stats"] = static_cast<double>(bench.manager().stats.size());
}
BENCHMARK(BM_SaveAllStatsMainThread)->Unit(benchmark::kMicrosecond);

// The same save written on the calling thread, for comparison.
void BM_SaveAllStatsBlocking(benchmark::State& state) {
    StatsBench bench;
    for (auto _ : state) bench.manager().SaveAllStats(false);
    state.counters["stats"] = static_cast<double>(bench.manager().stats.size());
}
BENCHMARK(BM_SaveAllStatsBlocking)->Unit(benchmark::kMicrosecond);

}  // namespace
