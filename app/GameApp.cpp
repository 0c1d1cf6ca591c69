#include "app/GameApp.h"

#include <chrono>
#include <cstdio>
#include <memory>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/App.h"
#include "engine/platform/Backend.h"
#include "engine/platform/Input.h"
#include "engine/storage/Storage.h"

namespace Torvella {

namespace {
int RunScene(const Options& options);
}

int RunGame(const Options& options) {
    if (!options.logLevel.empty()) {
        Engine::LogLevel level;
        Engine::Log::ParseLevel(options.logLevel, level);
        Engine::Log::SetConsoleLevel(level);
    }
    if (options.seed) Engine::Random::Global().Seed(*options.seed);

    std::unique_ptr<Engine::Storage> storage = Engine::Storage::Open(options.dataDir);
    if (options.dumpSaves) {
        std::fputs((storage->DumpJson() + "\n").c_str(), stdout);
        return 0;
    }
    Engine::Storage::SetCurrent(storage.get());
    int code = RunScene(options);
    // The scene is gone (its destroy callbacks ran) before the store closes.
    Engine::Storage::SetCurrent(nullptr);
    storage.reset();
    return code;
}

namespace {
int RunScene(const Options& options) {
    Engine::Scene scene;
    if (options.now) {
        auto t = ParseIsoDateTime(*options.now);
        scene.time().SetFixedStart(std::chrono::system_clock::from_time_t(static_cast<std::time_t>(*t)));
    }
    Engine::Input* input = scene.AddSystem<Engine::Input>();
    Engine::HeadlessBackend backend(options.fps, options.realtime);
    Engine::App app(scene, backend, *input);
    Engine::App::InstallSignalHandlers();
    app.Run(options.frames);
    return 0;
}
}  // namespace

}  // namespace Torvella
