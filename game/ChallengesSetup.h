#pragma once

namespace Engine {
class Scene;
}

namespace Zentrova::Torvella {

// Creates the challenges as content/challenges/manager.json describes them: the chain's
// manager on its settings (content/challenges/settings.json) with the game's answers to
// what the module asks (challenges on, run in progress, preset mode), the challenge
// texts, and on a canvas of their own the completion screen with its end-of-run link.
// Call it after the menus: the link joins "OnGameEnd" after the new-best screen. A file
// that cannot be read is logged; the chain then does not run (or runs without screens).
void BuildChallenges(Engine::Scene& scene);

}  // namespace Zentrova::Torvella
