/*
 * Keeps the shared pointers through which the run reaches its optional feature managers. They
 * start as null, the state callers such as LevelingActive read as the feature being switched off.
 */
#include "game/gameplay/GameplayLinks.h"

namespace Zentrova::Torvella::Gameplay {

ILeveling* GameplayLinks::leveling = nullptr;
ILevels* GameplayLinks::levels = nullptr;
IStats* GameplayLinks::stats = nullptr;
ICharacters* GameplayLinks::characters = nullptr;
ISplitTests* GameplayLinks::splitTests = nullptr;
IScreens* GameplayLinks::screens = nullptr;
IRating* GameplayLinks::rating = nullptr;
IScoreMarkers* GameplayLinks::scoreMarkers = nullptr;
IRevive* GameplayLinks::revive = nullptr;
IThemeBlocks* GameplayLinks::theme = nullptr;

// Drops the pointers only and deletes no manager.
void GameplayLinks::ClearAll() {
    leveling = nullptr;
    levels = nullptr;
    stats = nullptr;
    characters = nullptr;
    splitTests = nullptr;
    screens = nullptr;
    rating = nullptr;
    scoreMarkers = nullptr;
    revive = nullptr;
    theme = nullptr;
}

}  // namespace Zentrova::Torvella::Gameplay
