#include "game/Game.h"
#include "game/accessibility/Accessibility.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Publisher.h"
#include "engine/render/RenderSystem.h"
#include "engine/storage/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiBuilder.h"
#include "game/ReviveSetup.h"
#include "game/StatsSetup.h"
#include "game/audio/AudioBootstrap.h"
#include "game/audio/AudioSceneObjects.h"
#include "game/characters/CharactersSetup.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/ScoreIndicatorSetup.h"
#include "game/level_manager/LevelsSetup.h"
#include "game/ui/MainMenu.h"
#include "game/ui/Menus.h"
#include "host/AdsBridgeSetup.h"

namespace Zentrova::Torvella {

namespace {
std::unique_ptr<Engine::Storage> OpenStore(Engine::Platform& platform) {
    std::optional<std::filesystem::path> folder = platform.DataFolder();
    return folder ? Engine::Storage::Open(*folder) : Engine::Storage::OpenInMemory();
}
}  // namespace

Game::Game(Engine::Platform& platform, GameOptions options)
    : platform_(platform), storage_(OpenStore(platform)), scene_(std::make_unique<Engine::Scene>()) {
    Engine::Scene& scene = *scene_;
    Engine::Scene::CurrentScope current(scene);
    platform_.Attach(scene);
    scene.services().Provide<Engine::Storage>(storage_.get(), nullptr);
    platform_.PublisherServices().WriteToStore(storage_->Settings());

    if (options.now) scene.time().SetFixedStart(*options.now);
    scene.time().SetTargetFrameRate(options.fps);
    input_ = scene.AddSystem<Engine::Input>();
    input_->SetScreenSize({options.screenWidth, options.screenHeight}, {options.screenWidth, options.screenHeight});
    scene.AddSystem<Engine::PhysicsWorld>();
    scene.AddSystem<Engine::TweenSystem>();
    render_ = scene.AddSystem<Engine::RenderSystem>(scene);

    // Sound content is read through the scene's platform, so the runtime comes after it.
    Audio::AudioRuntime::Options audioOptions;
    audioOptions.mute = options.mute;
    audioOptions.deviceProbe = [&platform = platform_] { return platform.SoundOutputLikely(); };
    // Rendered sounds are kept beside the saves, so the next launch reads them.
    if (std::optional<std::filesystem::path> folder = platform_.DataFolder()) audioOptions.dataFolder = *folder;
    audio_ = Audio::AudioRuntime::Create(audioOptions);
    audio_->Attach(scene);

    if (options.beforeBuild) options.beforeBuild(scene);

    // The host's answers reach the game through the bridge, so it listens from the start.
    BuildAdsBridge(scene);
    BuildGameScene(scene, options);
    levelError_ = BuildLevels(scene, options.level);
    BuildStatsAndCurrency(scene);
    // After the statistics (the catalogue checks its requirements against them).
    BuildCharacters(scene);
    // After the camera exists: the marker popups hang on it.
    Gameplay::BuildScoreMarkers(scene);
    // A fixed tower of that many blocks, built whole at run start, instead of the growing one.
    if (Gameplay::GameManager* gm = Gameplay::GameManager::instance; gm && options.towerBlocks > 0) {
        gm->endlessLevelNumber = 0;
        gm->levelNumber = options.towerBlocks;
    }
    Audio::CreateAudioObjects(scene);
    // After the audio objects: the settings switches bind to the mixer groups.
    menus_ = UI::BuildMenus(scene);
    // The quit question's "Yes" ends the program as its window's close does.
    if (menus_.mainMenu) menus_.mainMenu->quitApplication = options.requestQuit;
    // The player's comfort choices, applied from the first frame.
    scene.CreateObject("Accessibility")->AddComponent<Accessibility>();
    // Over the menus, on their canvas (or one of its own when the menus are missing).
    Engine::Canvas* canvas = menus_.canvas ? menus_.canvas : Engine::UiBuilder::CreateCanvas(scene, "Revive", 20);
    BuildRevive(scene, canvas->transform());
}

Game::~Game() {
    // The scene's destroy callbacks still reach sound and the store.
    scene_.reset();
    audio_.reset();
    storage_.reset();
}

void Game::Frame(double unscaledDt) {
    scene_->Frame(unscaledDt);
    audio_->Update(static_cast<float>(scene_->time().unscaledDeltaTime()));
}

}  // namespace Zentrova::Torvella
