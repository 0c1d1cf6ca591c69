#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "framework/events/GameEventManager.h"

namespace {

using Zentrova::Framework::Events::GameEventArgs;
using Zentrova::Framework::Events::GameEventManager;
using Zentrova::Framework::Events::Handler;

// A subscriber as gameplay has them: a component reading its integer argument.
class ScoreListener : public Engine::Component {
public:
    int total = 0;
    void OnScore(const GameEventArgs& args) { total += args.GetInt(0); }
};

// One notification of "OnScoreIncrease" with one integer, to N component subscribers.
void BM_Notify(benchmark::State& state) {
    Engine::Scene scene;
    GameEventManager bus;
    for (int i = 0; i < state.range(0); ++i) {
        auto* listener = scene.CreateObject("listener")->AddComponent<ScoreListener>();
        bus.Subscribe("OnScoreIncrease", Handler::Of(listener, &ScoreListener::OnScore));
    }
    const GameEventArgs args{1};
    for (auto _ : state) {
        bus.Notify("OnScoreIncrease", args);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Notify)->Arg(1)->Arg(10);

}  // namespace
