/*
 * Translates popup words, falling back on the term itself, and closes a popup by deactivating its
 * object, which also lets ScoreIndicatorOffset free its slot.
 */
#include "game/gameplay/ScoreIndicatorText.h"

#include "engine/core/GameObject.h"
#include "engine/localization/Localization.h"
#include "engine/render/TextMesh.h"

namespace Zentrova::Torvella::Gameplay {

std::string ScoreIndicatorText::Lang(std::string_view term) {
    const Engine::Localization& words = Engine::Localization::Main();
    if (!words.HasTerm(term)) return std::string(term);
    std::string text = words.Translate(term);
    // A translation that exists but is blank counts as missing too.
    return text.empty() ? std::string(term) : text;
}

void ScoreIndicatorText::OnEnable() {
    if (Engine::TextMesh* caption = t.Get()) caption->text = Lang("LEVEL COMPLETED");
}

void ScoreIndicatorText::DelayCloseIndicatorText() {
    gameObject().SetActive(false);
}

}  // namespace Zentrova::Torvella::Gameplay
