#pragma once
#include <functional>
#include <string>

namespace Engine {
class Scene;
}

namespace Zentrova::Torvella {

// What the program asks of the game scene.
struct GameSetup {
    int autoplayRuns = 0;
    bool autoplayWatchesVideos = false;  // the bot watches the revive video instead of refusing
    std::string level;
    std::function<void()> requestQuit;
    std::function<void(const std::string&)> printLine;
};

// Creates the game's managers and scene objects as content/scene.json
// describes them: the theme builder (sky, fog colour, light, block templates,
// the figure), the main camera "Main Camera" with its follower and authored
// moves, "Environment" with the ground, the game manager with the block
// spawner and the end-of-run routers, and the autoplay bot when asked for.
// Expects the app to have added Engine::Input, PhysicsWorld, TweenSystem and
// RenderSystem to the scene. A content file that cannot be read is logged and
// the built-in defaults are used.
void BuildGameScene(Engine::Scene& scene, const GameSetup& setup);

}  // namespace Zentrova::Torvella
