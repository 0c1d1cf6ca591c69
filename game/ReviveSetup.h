#pragma once

namespace Engine {
class Scene;
class Transform;
}  // namespace Engine

namespace Zentrova::Torvella {

// The second chance as the game has it: the revive module built from content under the
// menu canvas, and the link between it and the run (GameplayLinks::revive for the figure
// and the bot; the game manager's reset time, interstitial time and coin switch for the
// module). Needs the game manager and the ads bridge to exist.
void BuildRevive(Engine::Scene& scene, Engine::Transform& canvas);

}  // namespace Zentrova::Torvella
