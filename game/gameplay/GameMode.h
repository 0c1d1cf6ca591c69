#pragma once

namespace Zentrova::Torvella::Gameplay {

// Modes of a run. Standard is the endless run from the main menu; the other
// four are only entered through preset levels.
enum class GameMode { Standard = 0, SlowMotion = 1, HighSpeed = 2, PerfectJumps = 3, Fireball = 4 };

}  // namespace Zentrova::Torvella::Gameplay
