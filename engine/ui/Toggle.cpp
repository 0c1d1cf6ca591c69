/*
 * Keeps an on/off value in step with a checkmark graphic and, in a group, with the other toggles.
 * Clicks and both setters go through Set, which updates the value and checkmark before telling the
 * group and then the handlers. Membership follows the enabled state: enabling registers the toggle
 * and disabling removes it.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace Engine {

void Toggle::SetIsOn(bool on) {
    Set(on, true);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
    Set(on, false);
}

Toggle& Toggle::SetCheckmark(Graphic* graphic) {
    checkmark_ = graphic;
    ShowCheckmark();
    return *this;
}

Toggle& Toggle::SetGroup(ToggleGroup* group) {
    if (ToggleGroup* old = group_.Get(); old && old != group) old->Unregister(this);
    group_ = group;
    // A toggle that is not active yet joins later, in OnUiEnable.
    if (group && isActiveAndEnabled()) {
        group->Register(this);
        if (isOn_) group->NotifyToggleOn(this, true);
    }
    return *this;
}

void Toggle::Set(bool on, bool notify) {
    // Also ends the exchange with the group: a toggle already off does nothing when told to go
    // off.
    if (on == isOn_) return;
    ToggleGroup* g = group_.Get();
    bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
    // The only toggle on in a group that must keep one on stays on.
    if (!on && grouped && !g->allowSwitchOff() && g->ActiveToggle() == this) return;
    isOn_ = on;
    ShowCheckmark();
    if (on && grouped) g->NotifyToggleOn(this, notify);
    if (notify) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowCheckmark() {
    if (Graphic* c = checkmark_.Get()) c->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEvent&) {
    if (IsInteractable()) SetIsOn(!isOn_);
}

void Toggle::OnUiEnable() {
    Selectable::OnUiEnable();
    if (ToggleGroup* g = group_.Get()) {
        g->Register(this);
        if (isOn_) g->NotifyToggleOn(this, true);
    }
    ShowCheckmark();
}

void Toggle::OnUiDisable() {
    Selectable::OnUiDisable();
    if (ToggleGroup* g = group_.Get()) g->Unregister(this);
}

}  // namespace Engine
