#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/UiSystem.h"

// Every allocation of the benchmark program is counted, so a frame can report
// how many it made.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> gAllocations{0};
}

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace Engine;

// A menu-like screen: a header, a scrolling list of rows, each row a rounded
// panel with an icon, a name, a score, a progress bar and a switch.
struct Screen {
    Scene scene;
    Input* input = scene.AddSystem<Input>();
    EventSystem& events = EventSystem::Of(scene);
    UiSystem& ui = UiSystem::Of(scene);
    Canvas* canvas = UiBuilder::CreateCanvas(scene, "Menu");
    RectTransform* panel = nullptr;
    std::vector<Graphic*> graphics;

    explicit Screen(int rows) {
        input->SetScreenSize({540, 960}, {540, 960});
        Image* bg = UiBuilder::CreateImage(canvas->transform(), "Panel", {1, 1, 1, 0.95f}, 48);
        panel = bg->rectTransform();
        panel->Stretch({40, 40, 200, 120});
        Text* title = UiBuilder::CreateText(panel->transform(), "Title", "CHALLENGES", 88);
        title->rectTransform()->SetAnchorPreset(AnchorPreset::TopStretch).SetSizeDelta({0, 140});
        ScrollRect* list = UiBuilder::CreateScrollView(panel->transform(), "List", true);
        list->rectTransform()->Stretch({24, 24, 170, 24});
        for (int i = 0; i < rows; ++i) {
            Image* row = UiBuilder::CreateImage(list->content()->transform(), "Row", {0.95f, 0.96f, 1, 1}, 28);
            row->rectTransform()->SetSizeDelta({900, 150});
            row->gameObject().AddComponent<HorizontalLayoutGroup>()->SetSpacing(20).SetPadding(20);
            UiBuilder::CreateImage(row->transform(), "Icon", {1, 0.6f, 0.3f, 1}, 55)
                ->rectTransform()
                ->SetSizeDelta({110, 110});
            UiBuilder::CreateText(row->transform(), "Name", "Challenge " + std::to_string(i + 1), 44)
                ->rectTransform()
                ->SetSizeDelta({300, 110});
            UiBuilder::CreateText(row->transform(), "Score", std::to_string((i * 37) % 500), 44)
                ->rectTransform()
                ->SetSizeDelta({120, 110});
            UiBuilder::CreateSlider(row->transform(), "Progress", 0, 1, (i % 10) / 10.0f, false)
                ->rectTransform()
                ->SetSizeDelta({180, 30});
            UiBuilder::CreateToggle(row->transform(), "On", i % 2 == 0);
        }
        scene.Frame(1.0 / 60.0);
        graphics = canvas->gameObject().GetComponentsInChildren<Graphic>();
    }
};

// 22 rows of 9 elements, plus the canvas, panel, title, list and content: 203 elements.
constexpr int kRows = 22;

void Report(benchmark::State& state, Screen& s, long long allocations) {
    state.counters["elements"] = static_cast<double>(s.canvas->elementCount());
    state.counters["quads"] = static_cast<double>(s.canvas->vertices().size() / 4);
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

// Everything moves: the panel slides (a menu's entrance), so the whole screen
// is laid out again and every vertex re-emitted.
void BM_UiLayout200Moving(benchmark::State& state) {
    Screen s(kRows);
    float x = 0;
    long long before = gAllocations.load();
    for (auto _ : state) {
        x = x > 100 ? 0 : x + 1;
        s.panel->SetOffsetMin({40 + x, 120});
        s.panel->SetOffsetMax({-40 + x, -200});
        s.scene.Frame(1.0 / 60.0);
    }
    Report(state, s, gAllocations.load() - before);
}
BENCHMARK(BM_UiLayout200Moving);

// Every graphic's mesh rebuilt (as after a theme change recolours the screen).
void BM_UiGeometry200Rebuilt(benchmark::State& state) {
    Screen s(kRows);
    long long before = gAllocations.load();
    for (auto _ : state) {
        for (Graphic* g : s.graphics) g->SetMeshDirty();
        s.scene.Frame(1.0 / 60.0);
    }
    Report(state, s, gAllocations.load() - before);
}
BENCHMARK(BM_UiGeometry200Rebuilt);

// The window changes size: new canvas scale, every text laid out again at the
// new pixel size, every mesh rebuilt.
void BM_UiResize200(benchmark::State& state) {
    Screen s(kRows);
    bool big = false;
    long long before = gAllocations.load();
    for (auto _ : state) {
        big = !big;
        s.input->SetScreenSize(big ? glm::vec2(1080, 1920) : glm::vec2(540, 960),
                               big ? glm::vec2(1080, 1920) : glm::vec2(540, 960));
        s.scene.Frame(1.0 / 60.0);
    }
    Report(state, s, gAllocations.load() - before);
}
BENCHMARK(BM_UiResize200);

// A frame with the interface at rest: nothing may be rebuilt or allocated.
void BM_UiFrameAtRest200(benchmark::State& state) {
    Screen s(kRows);
    for (int i = 0; i < 30; ++i) s.scene.Frame(1.0 / 60.0);  // let any opening transition finish
    const uint64_t version = s.canvas->geometryVersion();
    long long before = gAllocations.load();
    for (auto _ : state) s.scene.Frame(1.0 / 60.0);
    long long allocations = gAllocations.load() - before;
    Report(state, s, allocations);
    if (allocations != 0) state.SkipWithError("an interface at rest allocated");
    if (s.canvas->geometryVersion() != version) state.SkipWithError("an interface at rest rebuilt its geometry");
}
BENCHMARK(BM_UiFrameAtRest200);

// The game manager's tap test, once a frame.
void BM_UiPointerOverUi200(benchmark::State& state) {
    Screen s(kRows);
    long long before = gAllocations.load();
    int hits = 0;
    for (auto _ : state) hits += s.events.IsPointerOverUI({270, 480}) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
    Report(state, s, gAllocations.load() - before);
}
BENCHMARK(BM_UiPointerOverUi200);

}  // namespace
