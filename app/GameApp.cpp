#include "app/GameApp.h"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/ScriptPlayer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/App.h"
#include "engine/platform/Backend.h"
#include "engine/platform/DesktopSoundProbe.h"
#include "engine/platform/Input.h"
#include "engine/platform/SdlBackend.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "framework/utility/SceneContext.h"
#include "game/GameScene.h"
#include "game/StatsSetup.h"
#include "game/audio/AudioBootstrap.h"
#include "game/audio/AudioSceneObjects.h"
#include "game/audio/VibrationManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/ScoreIndicatorSetup.h"
#include "game/level_manager/LevelsSetup.h"
#include "game/ui/Menus.h"

namespace Torvella {

namespace {

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

int RunScene(const Options& options) {
    const auto launched = std::chrono::steady_clock::now();

    ScriptPlayer script;
    if (!options.script.empty()) {
        if (auto error = script.Load(options.script)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            return 2;
        }
    }
    if (options.headless && !options.screenshot.empty()) {
        std::fprintf(stderr,
                     "torvella: --screenshot needs a window; run it without --headless (under Xvfb on a server)\n");
        return 2;
    }

    // The backend outlives the scene: the renderer frees its GL objects while the context is current.
    std::unique_ptr<Engine::Backend> backend;
    Engine::SdlBackend* window = nullptr;
    if (options.headless) {
        backend = std::make_unique<Engine::HeadlessBackend>(options.fps, options.realtime);
    } else {
        Engine::SdlBackend::Options wo;
        wo.width = options.windowWidth;
        wo.height = options.windowHeight;
        wo.fullscreen = options.fullscreen;
        wo.fps = options.fps;
        // Screenshots read a copy kept at the buffer swap: after it the back buffer is undefined.
        wo.captureFrames = !options.screenshot.empty() || !options.script.empty();
        std::string error;
        auto sdl = Engine::SdlBackend::Create(wo, &error);
        if (!sdl) {
            std::fprintf(stderr, "torvella: cannot open a window (%s); use --headless to play without one\n",
                         error.c_str());
            return 1;
        }
        window = sdl.get();
        backend = std::move(sdl);
    }

    // Sound outlives the scene too: components stop their sounds while it is torn down.
    Zentrova::Torvella::Audio::AudioRuntime::Options audioOptions;
    audioOptions.mute = options.mute;
    audioOptions.headless = options.headless;
    audioOptions.dataFolder = Engine::Storage::DataFolder(options.dataDir);
    audioOptions.deviceProbe = Engine::DesktopSoundOutputLikely;
    auto audio = Zentrova::Torvella::Audio::AudioRuntime::Create(audioOptions);

    int code = 0;
    {
        Engine::Scene scene;
        Zentrova::Framework::Utility::SceneContext::Scope context(scene);
        if (options.now) {
            auto t = ParseIsoDateTime(*options.now);
            scene.time().SetFixedStart(std::chrono::system_clock::from_time_t(static_cast<std::time_t>(*t)));
        }
        scene.time().SetTargetFrameRate(options.fps);
        Engine::Input* input = scene.AddSystem<Engine::Input>();
        input->SetScreenSize({options.windowWidth, options.windowHeight}, {options.windowWidth, options.windowHeight});
        scene.AddSystem<Engine::PhysicsWorld>();
        scene.AddSystem<Engine::TweenSystem>();
        auto* render = scene.AddSystem<Engine::RenderSystem>(scene);
        if (window) window->AttachRenderer(*render);

        Engine::App app(scene, *backend, *input);
        Engine::App::InstallSignalHandlers();

        Zentrova::Torvella::GameSetup setup;
        setup.cohort = options.cohort;
        setup.autoplayRuns = options.autoplay;
        setup.level = options.level;
        setup.requestQuit = [&app] { app.RequestQuit(); };
        setup.printLine = [](const std::string& line) {
            std::fputs((line + "\n").c_str(), stdout);
            std::fflush(stdout);
        };
        Zentrova::Torvella::BuildGameScene(scene, setup);
        Zentrova::Torvella::BuildLevels(scene, options.level);
        Zentrova::Torvella::BuildStatsAndCurrency(scene);
        // After the camera exists: the marker popups hang on it.
        Zentrova::Torvella::Gameplay::BuildScoreMarkers(scene);
        // A fixed tower of that many blocks, built whole at run start, instead of the growing one.
        if (auto* gm = Zentrova::Torvella::Gameplay::GameManager::instance; gm && options.towerBlocks > 0) {
            gm->endlessLevelNumber = 0;
            gm->levelNumber = options.towerBlocks;
        }
        auto audioObjects = Zentrova::Torvella::Audio::CreateAudioObjects(scene);
        // The desktop host is a testing host: feedback reaches the desktop haptics back-end.
        if (audioObjects.vibration) audioObjects.vibration->useAndroidVibrationForTesting = true;
        // After the audio objects: the settings switches bind to the mixer groups.
        Zentrova::Torvella::UI::BuildMenus(scene);

        const double frameTime = 1.0 / options.fps;
        double firstFrameAt = -1;
        bool screenshotTaken = false;
        std::vector<std::string> dueShots;
        app.beforeFrame = [&](uint64_t) {
            if (options.script.empty()) return;
            auto due = script.Feed(*input, scene.time().unscaledTime() + frameTime);
            for (auto& s : due.screenshots) dueShots.push_back(s);
            if (due.quit) app.RequestQuit();
        };
        app.afterFrame = [&](uint64_t frame) {
            audio->Update(scene.time().unscaledDeltaTime());
            if (frame == 1) firstFrameAt = Seconds(std::chrono::steady_clock::now() - launched);
            for (const auto& shot : dueShots)
                if (!backend->SaveScreenshot(shot)) Engine::Log::Error("Screenshot " + shot + " could not be saved");
            dueShots.clear();
            if (!options.screenshot.empty() && !screenshotTaken &&
                scene.time().unscaledTime() + 1e-9 >= options.screenshotAt) {
                screenshotTaken = true;
                if (!backend->SaveScreenshot(options.screenshot)) {
                    Engine::Log::Error("Screenshot " + options.screenshot + " could not be saved");
                    code = 1;
                }
                return false;
            }
            return true;
        };
        const auto loopStart = std::chrono::steady_clock::now();
        uint64_t frames = app.Run(options.frames);
        const double loopSeconds = Seconds(std::chrono::steady_clock::now() - loopStart);
        if (options.stats) {
            std::fprintf(stdout, "{\"frames\":%llu,\"first_frame_ms\":%.1f,\"mean_frame_ms\":%.3f,\"render\":\"%s\"}\n",
                         static_cast<unsigned long long>(frames), firstFrameAt * 1000.0,
                         frames ? loopSeconds * 1000.0 / static_cast<double>(frames) : 0.0,
                         render->stats().ToString().c_str());
        }
        if (window) render->DisableGraphics();
    }
    return code;
}

}  // namespace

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

}  // namespace Torvella
