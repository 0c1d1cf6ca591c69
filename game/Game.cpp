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
#include "game/ChallengesSetup.h"
#include "game/GameSceneLoad.h"
#include "game/HostLinks.h"
#include "game/ReviveSetup.h"
#include "game/StatsSetup.h"
#include "game/audio/AudioBootstrap.h"
#include "game/audio/AudioSceneObjects.h"
#include "game/characters/CharacterScreens.h"
#include "game/characters/CharactersSetup.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/ScoreIndicatorSetup.h"
#include "game/level_manager/LevelsSetup.h"
#include "game/rateus/RateUsSetup.h"
#include "game/ui/Lang.h"
#include "game/ui/MainMenu.h"
#include "game/ui/Menus.h"
#include "host/AdsBridgeSetup.h"
#include "host/BootSetup.h"
#include "host/PreloadController.h"
#include "modules/leaderboard/LeaderboardsContent.h"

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
    // Then the boot: it counts the launch, shows its overlay when the loading screen is
    // on, and has the game scene built by the stages below, all at once before the first
    // frame, or one per frame behind the overlay.
    BootObjects boot = BuildBoot(scene, [](const std::string& key) { return Lang::Instance().getWord(key); });
    auto* load = scene.CreateObject("GameSceneLoad")->AddComponent<GameSceneLoad>();
    load->stages = {
        {"the game scene", [this, options] { BuildGameScene(*scene_, options); }},
        {"the levels", [this, level = options.level] { levelError_ = BuildLevels(*scene_, level); }},
        {"the statistics", [this] { BuildStatsAndCurrency(*scene_); }},
        // After the statistics (the catalogue checks its requirements against them).
        {"the characters", [this] { BuildCharacters(*scene_); }},
        {"the score markers",
         [this, towerBlocks = options.towerBlocks] {
             // After the camera exists: the marker popups hang on it.
             Gameplay::BuildScoreMarkers(*scene_);
             // A fixed tower of that many blocks, built whole at run start, instead of the growing one.
             if (Gameplay::GameManager* gm = Gameplay::GameManager::instance; gm && towerBlocks > 0) {
                 gm->endlessLevelNumber = 0;
                 gm->levelNumber = towerBlocks;
             }
         }},
        {"the sound objects", [this] { Audio::CreateAudioObjects(*scene_); }},
        // After the audio objects: the settings switches bind to the mixer groups.
        {"the menus",
         [this, requestQuit = options.requestQuit] {
             menus_ = UI::BuildMenus(*scene_);
             // The quit question's "Yes" ends the program as its window's close does.
             if (menus_.mainMenu) menus_.mainMenu->quitApplication = requestQuit;
             // The player's comfort choices, applied from the first frame.
             scene_->CreateObject("Accessibility")->AddComponent<Accessibility>();
         }},
        {"the second chance",
         [this] {
             // Over the menus, on their canvas (or one of its own when the menus are missing).
             Engine::Canvas* canvas =
                 menus_.canvas ? menus_.canvas : Engine::UiBuilder::CreateCanvas(*scene_, "Revive", 20);
             BuildRevive(*scene_, canvas->transform());
         }},
        // After the menus: the challenge end screen follows the new-best screen in the
        // end-of-run chain, and the challenge bar sits on the main menu.
        {"the challenges", [this] { BuildChallenges(*scene_); }},
        {"the character screens",
         [this] {
             // On the menus' canvas too, over the second chance.
             Engine::Canvas* canvas =
                 menus_.canvas ? menus_.canvas : Engine::UiBuilder::CreateCanvas(*scene_, "CharacterScreens", 20);
             BuildCharacterScreens(*scene_, canvas->transform());
         }},
        {"the host links, the rating prompt and the leaderboards",
         [this] {
             BuildHostLinks(*scene_);
             RateUs::BuildRateUs(*scene_);
             Module::Leaderboard::BuildLeaderboards(*scene_);
         }},
    };
    boot.controller->Boot();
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
