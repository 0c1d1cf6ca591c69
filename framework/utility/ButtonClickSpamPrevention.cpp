#include "framework/utility/ButtonClickSpamPrevention.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Selectable.h"

void ButtonClickSpamPrevention::Awake() {
    Engine::CanvasGroup* group = GetComponent<Engine::CanvasGroup>();
    // Without a group of its own there is nothing to switch: give it one.
    if (!group) group = gameObject().AddComponent<Engine::CanvasGroup>();
    canvasGroup = group;
    if (auto* button = gameObject().GetComponentInChildren<Engine::Button>(true)) {
        Engine::Weak<ButtonClickSpamPrevention> self(this);
        button->onClick.Add([self] {
            if (auto* guard = self.Get()) guard->OnClick();
        });
    }
}

void ButtonClickSpamPrevention::Block() {
    if (Engine::CanvasGroup* group = canvasGroup.Get()) group->SetInteractable(false).SetBlocksRaycasts(false);
}

void ButtonClickSpamPrevention::OnClick() {
    Block();
    StopRoutine(release_);
    release_ = StartRoutine(ReleaseLater());
}

Engine::Routine ButtonClickSpamPrevention::ReleaseLater() {
    co_await Engine::WaitRealSeconds(clickIgnoreDuration);
    SetInteractable();
}

void ButtonClickSpamPrevention::SetInteractable() {
    Engine::CanvasGroup* group = canvasGroup.Get();
    if (!group) return;
    group->SetInteractable(true).SetBlocksRaycasts(true);
    // Shown again, the button looked at the group before this let it in (it is enabled
    // first): it must not keep the look of a disabled control.
    for (Engine::Selectable* s : gameObject().GetComponentsInChildren<Engine::Selectable>()) s->OnCanvasGroupChanged();
}

void ButtonClickSpamPrevention::OnDisable() {
    // Its routines stop with it; on again it takes taps at once.
    Block();
}
