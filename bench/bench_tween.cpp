/*
 * Measures the per-frame cost of tweens and of keyed animation with Google Benchmark. Each
 * benchmark builds its scene before the timed loop, so creating objects and parsing JSON stay out
 * of the figures. The tween cases call the tween system's pass directly, while the animator case
 * runs a whole scene frame. Items are counted as iterations times N, so the reported rate is per
 * tween or per figure.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Scene.h"
#include "engine/tween/TweenSystem.h"

namespace {

// One tween pass with N endless yoyo moves running, one per object (block flashes, coin spins).
void BM_TweenPass(benchmark::State& state) {
    Engine::Scene scene;
    auto& tweens = *scene.AddSystem<Engine::TweenSystem>();
    for (int i = 0; i < state.range(0); ++i) {
        Engine::GameObject* go = scene.CreateObject("block");
        // Endless loops keep N tweens running for however many iterations the library picks; a
        // single 0.5 s move would be over after about 30 passes of 1/60 s.
        tweens.MoveLocal(*go, {0, 1, 0}, 0.5f).SetRelative().SetLoops(-1, Engine::LoopType::Yoyo);
    }
    for (auto _ : state) tweens.OnTweens(1.0f / 60.0f, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenPass)->Arg(100)->Arg(1000)->Arg(10000);

// The same count of tweens, but all paused (a resting menu's authored tweens).
void BM_TweenPassPaused(benchmark::State& state) {
    Engine::Scene scene;
    auto& tweens = *scene.AddSystem<Engine::TweenSystem>();
    for (int i = 0; i < state.range(0); ++i) {
        Engine::GameObject* go = scene.CreateObject("panel");
        tweens.MoveLocal(*go, {0, 1, 0}, 0.5f).SetAutoKill(false).Pause();
    }
    for (auto _ : state) tweens.OnTweens(1.0f / 60.0f, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TweenPassPaused)->Arg(10000);

// One frame of N figures idling: three tracks on two children each.
void BM_AnimatorFrame(benchmark::State& state) {
    const nlohmann::json description =
        nlohmann::json::parse(R"({"states": {"Idle": {"loop": true, "length": 1, "tracks": [
            {"path": "Body", "channel": "localScale.y", "keys": [[0, 1], [0.5, 1.04], [1, 1]]},
            {"path": "Body", "channel": "localScale.x", "keys": [[0, 1], [0.5, 0.98], [1, 1]]},
            {"path": "Body/EyeL", "channel": "localPosition.y", "keys": [[0, 0], [0.5, 0.02], [1, 0]]}]}},
            "default": "Idle"})");
    Engine::ContentErrors errors;
    // value() throws if the description is rejected, so a mistake in it stops the run instead of
    // timing figures that have no animation.
    auto controller = std::make_shared<const Engine::AnimatorController>(
        Engine::AnimatorController::FromJson(Engine::JsonReader(description, "bench"), errors).value());
    Engine::Scene scene;
    for (int i = 0; i < state.range(0); ++i) {
        Engine::GameObject* figure = scene.CreateObject("figure");
        // These names must match the track paths above. With a mismatch the animators would search
        // for their children again in every frame, and that would be timed instead of plain
        // sampling.
        Engine::GameObject* body = scene.CreateObject("Body", &figure->transform());
        scene.CreateObject("EyeL", &body->transform());
        figure->AddComponent<Engine::Animator>(controller);
    }
    for (auto _ : state) scene.Frame(1.0 / 60.0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimatorFrame)->Arg(10)->Arg(1000);

}  // namespace
