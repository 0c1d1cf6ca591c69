#pragma once
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Scene;
}
namespace Zentrova::Module::Character {
class CharacterSettings;
}
namespace Zentrova::Framework::Stats {
class StatsData;
}

namespace Zentrova::Torvella {

namespace Themes {
class Theme;
}

// Creates the character catalogue and what follows it: the character manager with the
// selection, the progress entry and the run's way in (GameplayLinks::characters), the
// theme manager, and the character reward kinds. Call it after the game scene (the theme
// builder and its templates) and the statistics exist. A mistake in the catalogue is
// fatal to the scene's ContentReport (the building goes on with one default character
// wearing the builder's figure); one in the theme unlocks or the words is tolerated.
void BuildCharacters(Engine::Scene& scene);

// What the game's other content says about a catalogue that loaded: categories without
// a theme, figures without a template, requirements on statistics that do not exist.
// Empty when everything fits.
std::vector<std::string> CheckCatalogue(const Module::Character::CharacterSettings& catalogue,
                                        const std::vector<std::shared_ptr<Themes::Theme>>& themes,
                                        const Engine::Scene& scene, const Framework::Stats::StatsData* stats);

}  // namespace Zentrova::Torvella
