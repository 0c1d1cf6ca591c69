#pragma once
#include <string>

namespace Engine {
class ContentSource;
class Scene;
}  // namespace Engine

namespace Zentrova::Torvella {

// Adds the preset levels and the level-by-level climb to the game scene, after
// BuildGameScene and before the first frame: the level manager with the level
// settings of content/levels/settings.json (and the templates authored with
// them), and the climb's manager with its panel. A content file that cannot be
// read is logged and the game runs without it.
//
// `levelOption` is the command line's "CATEGORY:LEVEL" (the category by name,
// the level counted from 1): that level starts as soon as the scene runs, and
// an autoplay bot in the scene plays that level. Empty: nothing starts. A level
// that does not exist starts nothing; the answer says why in one line (the program
// stops on it), else it is empty.
std::string BuildLevels(Engine::Scene& scene, const std::string& levelOption);

// Why `levelOption` names no level of this content, in one line; empty when it names one.
// Reads the level settings only, so a program can refuse a bad option before it opens
// anything.
std::string CheckLevelOption(Engine::ContentSource& content, const std::string& levelOption);

}  // namespace Zentrova::Torvella
