#pragma once

namespace Engine {
class Scene;
}

namespace Zentrova::Torvella::Gameplay {

// Creates the score markers of the run: one per kind (high score, average, previous
// run, today's best, the fixed goal, the level goal, the climb's level), each a
// coloured bar across the figure's column with a worded label, a burst and a popup
// under the main camera; the marker manager; and the perfect-jump counter. Call it
// after BuildGameScene (the popups hang on the main camera).
void BuildScoreMarkers(Engine::Scene& scene);

}  // namespace Zentrova::Torvella::Gameplay
