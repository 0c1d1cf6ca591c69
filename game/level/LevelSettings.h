#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/gameplay/GameMode.h"
#include "game/level/LevelData.h"

namespace Engine {
class ContentErrors;
class JsonReader;
template <class T>
class Fields;
}  // namespace Engine

namespace Zentrova::Torvella::Themes {
class Theme;
}

namespace Zentrova::Torvella::Level {

// A group of preset levels that share a mode and a look.
struct LevelCategory {
    std::string Name;
    int ID = 0;
    Gameplay::GameMode Mode = Gameplay::GameMode::Standard;
    // Applied when a level of the category starts; none keeps the current theme.
    std::shared_ptr<Themes::Theme> Theme;
    std::vector<std::shared_ptr<const LevelData>> Levels;

    static const Engine::Fields<LevelCategory>& AuthoredFields();
};

// The preset levels and what their modes need. Read-only at run time.
//
// content/levels/settings.json:
//   {"slowTimeScale": 0.6, "fastTimeScale": 1.5, "fireball": "Fireball",
//    "fireParticles": "FireParticles", "templates": "levels/templates.json",
//    "LevelCategories": ["levels/standard.json", ...]}
// and each category file (or an object in place of its path):
//   {"Name": "SlowMotion", "ID": 1, "Mode": "SlowMotion",
//    "Theme": "levels/themes/frost.json", "Levels": [{"name", "platforms"}, ...]}
class LevelSettings {
public:
    using GameMode = Gameplay::GameMode;

    std::vector<LevelCategory> LevelCategories;
    float slowTimeScale = 0.6f;
    float fastTimeScale = 1.5f;
    // Templates: the fireball block, and the fire put on a figure a fireball hits.
    std::string fireball;
    std::string fireParticles;
    // The template file authored with the levels; empty when there is none.
    std::string templates;

    // Index of the category with this name (case-insensitive), or none.
    std::optional<int> FindCategory(std::string_view name) const;

    static const Engine::Fields<LevelSettings>& AuthoredFields();
    // Null when the settings are unusable; each problem is a line in `errors`
    // naming the file, the path and, inside a level, the level.
    static std::shared_ptr<LevelSettings> FromJson(const Engine::JsonReader& r, Engine::ContentErrors& errors);
    // content/<relative>, as FromJson.
    static std::shared_ptr<LevelSettings> Load(const std::string& relative, Engine::ContentErrors& errors);
    static constexpr const char* kDefaultFile = "levels/settings.json";

    static std::string_view ModeName(GameMode mode);
    static std::optional<GameMode> ParseMode(std::string_view name);
};

}  // namespace Zentrova::Torvella::Level
