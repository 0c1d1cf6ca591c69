#pragma once

namespace Engine {
class Scene;
}

namespace Zentrova::Torvella {

// Creates the statistics and coin services of the game scene: the statistics manager
// with the authored list (content/stats/stats.json), the coin counter, one price
// component per list in content/prices/, and the link through which the run saves the
// statistics and sets "DaysPlayedInARow". Call it when the game scene is built, before
// its first frame (before or after BuildGameScene); the statistics load at once from
// the current store. A content file that cannot be read is logged and left out.
void BuildStatsAndCurrency(Engine::Scene& scene);

}  // namespace Zentrova::Torvella
