#pragma once
#include <string>

namespace Engine {
class Scene;
}

namespace Zentrova::Torvella {

// Adds the preset levels and the level-by-level climb to the game scene, after
// BuildGameScene and before the first frame: the level manager with the level
// settings of content/levels/settings.json (and the templates authored with
// them), and the climb's manager with its panel. A content file that cannot be
// read is logged and the game runs without it.
//
// `levelOption` is the command line's "CATEGORY:LEVEL" (the category by name,
// the level counted from 1): that level starts as soon as the scene runs, and
// an autoplay bot in the scene is handed over to a player of preset levels.
// Empty: nothing starts. A level that does not exist is logged and the endless
// game is played.
void BuildLevels(Engine::Scene& scene, const std::string& levelOption);

}  // namespace Zentrova::Torvella
