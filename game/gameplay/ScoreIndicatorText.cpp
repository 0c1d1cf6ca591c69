#include "game/gameplay/ScoreIndicatorText.h"

#include "engine/core/GameObject.h"
#include "engine/render/TextMesh.h"

namespace Zentrova::Torvella::Gameplay {

std::function<std::string(std::string_view term)> ScoreIndicatorText::Translate;

std::string ScoreIndicatorText::Lang(std::string_view term) {
    if (Translate) {
        std::string text = Translate(term);
        if (!text.empty()) return text;
    }
    return std::string(term);
}

void ScoreIndicatorText::OnEnable() {
    if (Engine::TextMesh* caption = t.Get()) caption->text = Lang("LEVEL COMPLETED");
}

void ScoreIndicatorText::DelayCloseIndicatorText() {
    gameObject().SetActive(false);
}

}  // namespace Zentrova::Torvella::Gameplay
