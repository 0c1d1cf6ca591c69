/*
 * Puts the perfect-jump count on a panel and takes it away again. Show writes the number and
 * activates the panel; Hide plays the slide backwards and leaves a delayed call to deactivate it.
 * That pending call is the state they share: while it waits, the panel is still active but already
 * counts as hidden.
 */
#include "game/gameplay/PerfectJumpCounterUI.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/render/TextMesh.h"
#include "engine/tween/TweenAnimation.h"
#include "game/gameplay/GameManager.h"

namespace Zentrova::Torvella::UI {

namespace {
constexpr const char* kClose = "ClosePanel";
}

void PerfectJumpCounterUI::Awake() {
    Engine::Provide<PerfectJumpCounterUI>(*this, this);
}

void PerfectJumpCounterUI::OnDestroy() {}

bool PerfectJumpCounterUI::IsShown() const {
    const Engine::GameObject* panel = content.Get();
    return panel && panel->activeSelf() && !IsInvoking(kClose);
}

void PerfectJumpCounterUI::Show(int count) {
    const Gameplay::GameManager* gm = Gameplay::GameManager::instance;
    if (gm && gm->gameMode != Gameplay::GameMode::Standard) return;
    Engine::GameObject* panel = content.Get();
    if (!panel) return;
    if (Engine::TextMesh* label = text.Get()) label->text = std::to_string(count);
    // Read before the cancel below, which would lose the answer.
    const bool closing = IsInvoking(kClose);
    // A hide still under way must not close the panel just shown again.
    CancelInvoke(kClose);
    if (panel->activeSelf() && !closing) {
        if (Engine::TweenAnimation* pulse = anim.Get()) pulse->Restart();
        return;
    }
    panel->SetActive(true);
    if (Engine::TweenAnimation* slide = moveAnim.Get()) slide->Restart();
}

void PerfectJumpCounterUI::Hide() {
    Engine::GameObject* panel = content.Get();
    if (!panel || !panel->activeSelf() || IsInvoking(kClose)) return;
    Engine::TweenAnimation* slide = moveAnim.Get();
    if (slide) slide->PlayBackwards();
    // Without a slide the delay is 0.
    const float duration = slide ? slide->Duration() : 0.0f;
    // The panel may be destroyed before the call runs, so it is looked up again then.
    Engine::Weak<Engine::GameObject> weak(panel);
    Invoke(kClose, duration, [weak] {
        if (Engine::GameObject* p = weak.Get()) p->SetActive(false);
    });
}

}  // namespace Zentrova::Torvella::UI
