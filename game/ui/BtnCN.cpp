/*
 * Sets both labels once at start and skips a label that is not there.
 */
#include "game/ui/BtnCN.h"

#include "engine/ui/Text.h"
#include "game/ui/Lang.h"

namespace Zentrova::Torvella::UI {

void BtnCN::Start() {
    if (Engine::Text* t = charTxt.Get()) t->SetText(Lang::Instance().getWord("CHARACTERS"));
    if (Engine::Text* t = temTxt.Get()) t->SetText(Lang::Instance().getWord("THEMES"));
}

}  // namespace Zentrova::Torvella::UI
