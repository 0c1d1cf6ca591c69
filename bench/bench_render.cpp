#include <benchmark/benchmark.h>

#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace {

// A resting tower of `blocks` blocks under one container, the camera framing its top
// the way the game does during a run. No GL: the render index's refiling and
// culling and the batch building only (the GPU upload is left out).
struct Tower {
    Engine::Scene scene;
    Engine::RenderSystem* render = nullptr;
    Engine::GameObject* container = nullptr;
    Engine::Camera* camera = nullptr;

    explicit Tower(int blocks) {
        render = scene.AddSystem<Engine::RenderSystem>(scene);
        render->PrepareHeadless(true);
        auto mesh = Engine::Mesh::BevelledBox({5, 1, 3}, 0.15f);
        auto mat = Engine::Material::Create(Engine::ShaderKind::Lit, "Block");
        container = scene.CreateObject("Tower");
        for (int i = 0; i < blocks; ++i) {
            auto* o = scene.CreateObject("Block", &container->transform());
            o->transform().SetLocalPosition({0, static_cast<float>(i), 8.7f});
            o->transform().SetLocalEulerAngles({0, 180.0f + static_cast<float>(i % 5), 0});
            o->AddComponent<Engine::MeshRenderer>(mesh, mat);
        }
        auto* cam = scene.CreateObject("Camera");
        camera = cam->AddComponent<Engine::Camera>();
        cam->transform().SetPosition({0, static_cast<float>(blocks) + 8.0f, -26.0f});
        cam->transform().SetLocalEulerAngles({20, 0, 0});
        render->OnRender();  // first frame fills every cache
    }
};

void BM_CullAndBatchStaticTower(benchmark::State& state) {
    Tower t(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        t.render->OnRender();
        benchmark::DoNotOptimize(t.render->stats().visibleRenderers);
    }
    state.counters["visible"] = t.render->stats().visibleRenderers;
    state.counters["batches"] = t.render->stats().batches;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CullAndBatchStaticTower)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Worst case: the container moves every frame, so every block's matrix and bounds are recomputed.
void BM_CullAndBatchMovedTower(benchmark::State& state) {
    Tower t(static_cast<int>(state.range(0)));
    float x = 0;
    for (auto _ : state) {
        x = x > 0 ? 0.0f : 0.01f;
        t.container->transform().SetPosition({x, 0, 0});
        t.render->OnRender();
        benchmark::DoNotOptimize(t.render->stats().visibleRenderers);
    }
    state.counters["visible"] = t.render->stats().visibleRenderers;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CullAndBatchMovedTower)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The camera pulled out to show the whole tower (end of a run): everything is visible.
void BM_CullAndBatchWholeTowerInView(benchmark::State& state) {
    Tower t(static_cast<int>(state.range(0)));
    float h = static_cast<float>(state.range(0));
    t.camera->transform().SetPosition({0, h * 0.5f, -(h * 0.5f) / std::tan(glm::radians(30.0f)) - 13.0f});
    t.camera->transform().SetLocalEulerAngles({0, 0, 0});
    t.camera->farClipPlane = h * 4;
    for (auto _ : state) {
        t.render->OnRender();
        benchmark::DoNotOptimize(t.render->stats().visibleRenderers);
    }
    state.counters["visible"] = t.render->stats().visibleRenderers;
    state.counters["batches"] = t.render->stats().batches;
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CullAndBatchWholeTowerInView)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
