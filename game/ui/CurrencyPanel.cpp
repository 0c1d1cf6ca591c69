/*
 * Shows and hides the _child object with a tween, using isActive to drop repeated calls. Hide
 * clears the flag at once but leaves the child on until a delayed DoHide has let the backward play
 * finish; a Show in between, with coins on, cancels that call.
 */
#include "game/ui/CurrencyPanel.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenAnimation.h"
#include "game/gameplay/GameManager.h"

namespace Zentrova::Torvella::UI {

namespace {
bool CoinsOn() {
    const Gameplay::GameManager* gm = Gameplay::GameManager::instance;
    return gm && gm->CurrencyEnabled();
}
}  // namespace

void CurrencyPanel::Awake() {
    Engine::Provide<CurrencyPanel>(*this, this);
    if (!_child && transform().childCount() > 0) _child = &transform().GetChild(0)->gameObject();
    if (!_animation) _animation = GetComponent<Engine::TweenAnimation>();
}

void CurrencyPanel::Show() {
    if (!CoinsOn()) {
        if (Engine::GameObject* c = _child.Get()) c->SetActive(false);
        isActive = false;
        return;
    }
    if (isActive) return;
    CancelInvoke("DoHide");
    isActive = true;
    if (Engine::GameObject* c = _child.Get()) c->SetActive(true);
    if (Engine::TweenAnimation* a = _animation.Get()) a->Restart();
}

void CurrencyPanel::Hide() {
    if (!isActive) return;
    float wait = 0.0f;
    if (Engine::TweenAnimation* a = _animation.Get()) {
        a->PlayBackwards();
        wait = a->Duration(false);
    }
    isActive = false;
    CancelInvoke("DoHide");
    // A missing tween, or one whose duration is zero or not finite, turns the child off at once;
    // with 0.4 s it goes 0.4 s later.
    if (std::isfinite(wait) && wait > 0.0f)
        Invoke("DoHide", wait, [this] { DoHide(); });
    else
        DoHide();
}

void CurrencyPanel::DoHide() {
    if (Engine::GameObject* c = _child.Get()) c->SetActive(false);
}

}  // namespace Zentrova::Torvella::UI
