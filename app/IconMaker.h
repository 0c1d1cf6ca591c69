#pragma once
#include "app/Options.h"

namespace Torvella {

// Renders the game's icon: the default figure on its theme's sky, close up, at the
// sizes the icon theme expects, as DIR/torvella-<size>.png. Needs a window (under Xvfb on
// a server). Returns the process exit code.
int MakeIcons(const Options& options);

}  // namespace Torvella
