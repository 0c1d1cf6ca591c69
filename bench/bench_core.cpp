/*
 * Times a scene frame while one component holds 10,000 sleeping routines; creating and stopping
 * them stays outside the timed loop.
 */
#include <benchmark/benchmark.h>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"

namespace {

class Holder : public Engine::Component {};

Engine::Routine WaitLong() {
    // At 1/60 s a frame, one wait spans about 60,000 frames.
    for (;;) co_await Engine::WaitSeconds{1000.0f};
}

// One frame of the scheduler with 10,000 routines waiting on timers.
void BM_SchedulerFrame10000Suspended(benchmark::State& state) {
    Engine::Scene scene;
    auto* holder = scene.CreateObject("holder")->AddComponent<Holder>();
    for (int i = 0; i < 10000; ++i) (void)holder->StartRoutine(WaitLong());
    for (auto _ : state) scene.Frame(1.0 / 60.0);
    holder->StopAllRoutines();
}
BENCHMARK(BM_SchedulerFrame10000Suspended);

}  // namespace
