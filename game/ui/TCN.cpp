/*
 * Looks up one fixed key at start and writes the word to tile, or to its own object's Text when
 * tile is unset.
 */
#include "game/ui/TCN.h"

#include "engine/ui/Text.h"
#include "game/ui/Lang.h"

namespace Zentrova::Torvella::UI {

void TCN::Start() {
    if (!tile) tile = GetComponent<Engine::Text>();
    if (Engine::Text* t = tile.Get()) t->SetText(Lang::Instance().getWord("I'M NOT CALLED MARZIPOD"));
}

}  // namespace Zentrova::Torvella::UI
