/*
 * Places its object behind a target text, moving it sideways when the text changes.
 */
#include "framework/menu/MenuTextAlign.h"

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Zentrova::Framework::Menu {

float MenuTextAlign::GetTextOffset(const Engine::Text& text) {
    return text.preferredWidth();
}

void MenuTextAlign::Update() {
    Engine::Text* target = alignTarget.Get();
    if (!target || target->text() == currText) return;
    auto* own = GetComponent<Engine::RectTransform>();
    auto* theirs = target->gameObject().GetComponent<Engine::RectTransform>();
    if (!own || !theirs) return;
    // A target at x 100 with a text 40 wide and a fixedOffset of 5 gives 145.
    const float x = theirs->anchoredPosition().x + GetTextOffset(*target) + fixedOffset;
    own->SetAnchoredPosition({x, own->anchoredPosition().y});
    // Stored last, so while a RectTransform is missing the next Update tries again.
    currText = target->text();
}

}  // namespace Zentrova::Framework::Menu
