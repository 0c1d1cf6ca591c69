#pragma once
#include "engine/core/EnumNames.h"

namespace Zentrova::Torvella::Gameplay {

// Modes of a run. Standard is the endless run from the main menu; the other
// four are only entered through preset levels.
enum class GameMode { Standard = 0, SlowMotion = 1, HighSpeed = 2, PerfectJumps = 3, Fireball = 4 };
// By name or by number (level categories).
Engine::EnumNames<GameMode> FieldEnumNames(GameMode);

}  // namespace Zentrova::Torvella::Gameplay
