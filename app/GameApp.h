#pragma once
#include "app/Options.h"

namespace Torvella {

// Sets up storage, the scene and the backend from the options, runs the game
// and shuts it down (destroy callbacks run before the store is closed).
// Returns the process exit code.
int RunGame(const Options& options);

}  // namespace Torvella
