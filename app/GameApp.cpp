#include "app/GameApp.h"

#include <chrono>
#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/platform/App.h"
#include "engine/platform/Backend.h"
#include "engine/platform/Input.h"

namespace Torvella {

int RunGame(const Options& options) {
    if (!options.logLevel.empty()) {
        Engine::LogLevel level;
        Engine::Log::ParseLevel(options.logLevel, level);
        Engine::Log::SetConsoleLevel(level);
    }
    if (options.seed) Engine::Random::Global().Seed(*options.seed);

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

}  // namespace Torvella
