#pragma once
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/GameScene.h"
#include "game/ui/Menus.h"

namespace Engine {
class Input;
class Platform;
class RenderSystem;
class Scene;
class Storage;
}  // namespace Engine

namespace Zentrova::Torvella {

namespace Audio {
class AudioRuntime;
}

// How the program (or a test) wants this game: what GameSetup says, plus the parts of
// the frame and the store the builder needs.
struct GameOptions : GameSetup {
    int towerBlocks = 0;  // a fixed tower of that many blocks in every endless run
    bool mute = false;    // the output mute; the game's own mute switch is apart
    double fps = 60.0;
    int screenWidth = 540;  // the window's size in pixels, for taps and the interface
    int screenHeight = 960;
    std::optional<std::chrono::system_clock::time_point> now;  // a fixed wall clock
    // Called once the scene and its engine systems exist, before anything is built
    // (the program attaches its window's renderer here).
    std::function<void(Engine::Scene&)> beforeBuild;
};

// The whole game on one platform, as players get it: the store of the platform's data
// folder, sound, the scene with its engine systems (input, physics, tweens, rendering,
// lifecycle), the boot, and everything content/scene.json and the menus describe. The
// program and the end-to-end tests both build the game this way and only this way.
//
// The boot's split test ("LoadingScreen") decides how the game scene comes: for the
// control group (a player the publisher put in no group) it is built here and runs from
// the first frame; for the loading-screen group it is built one part per frame behind the
// boot overlay and starts once the overlay's minimum time has passed, so until then the
// game manager, the menus (menus()) and levelError() may not be there yet.
//
// The scene is torn down (its destroy callbacks run) before sound and the store go.
class Game {
public:
    Game(Engine::Platform& platform, GameOptions options);
    ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // One frame of `unscaledDt` real seconds, then the sound mix of that frame.
    void Frame(double unscaledDt);

    Engine::Scene& scene() { return *scene_; }
    Engine::Storage& storage() { return *storage_; }
    Engine::Input& input() { return *input_; }
    Engine::RenderSystem& render() { return *render_; }
    Audio::AudioRuntime& audio() { return *audio_; }
    Engine::Platform& platform() { return platform_; }
    // The menus as built (null where content left a screen out).
    const UI::MenuObjects& menus() const { return menus_; }
    // Why the preset level asked for (GameSetup::level) cannot be played, in one line;
    // empty when it can, or none was asked for. Nothing starts then.
    const std::string& levelError() const { return levelError_; }

private:
    Engine::Platform& platform_;
    std::unique_ptr<Engine::Storage> storage_;
    std::unique_ptr<Audio::AudioRuntime> audio_;
    std::unique_ptr<Engine::Scene> scene_;
    Engine::Input* input_ = nullptr;
    Engine::RenderSystem* render_ = nullptr;
    UI::MenuObjects menus_;
    std::string levelError_;
};

}  // namespace Zentrova::Torvella
