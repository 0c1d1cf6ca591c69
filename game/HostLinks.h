#pragma once

namespace Engine {
class Scene;
}

namespace Zentrova::Torvella {

// What the host side needs of the game, provided as services of the scene: the run's
// split-test counters (ISplitTests, to the split-test manager), the game manager's
// interstitial limits and its safe-area switch for the host's reactions and panels, and
// the split tests the game scene itself runs (content/host/game_split_tests.json).
// Call it after the game manager is built.
void BuildHostLinks(Engine::Scene& scene, const char* splitTestsFile = "host/game_split_tests.json");

}  // namespace Zentrova::Torvella
