/*
 * Holds weak references to the enabled toggles that joined it and switches the rest off when one
 * goes on. Toggle calls Register, Unregister and NotifyToggleOn; the group answers through
 * Toggle::Set, raising allowSwitchOff_ meanwhile because Set otherwise refuses to turn off the
 * active toggle.
 */
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

#include "engine/ui/Toggle.h"

namespace Engine {

ToggleGroup& ToggleGroup::SetAllowSwitchOff(bool allow) {
    allowSwitchOff_ = allow;
    return *this;
}

std::vector<Toggle*> ToggleGroup::toggles() const {
    std::vector<Toggle*> out;
    for (const auto& w : toggles_)
        if (Toggle* t = w.Get()) out.push_back(t);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    return ActiveToggle() != nullptr;
}

Toggle* ToggleGroup::ActiveToggle() const {
    for (const auto& w : toggles_)
        if (Toggle* t = w.Get(); t && t->isOn()) return t;
    return nullptr;
}

void ToggleGroup::SetAllTogglesOff(bool notify) {
    bool allow = allowSwitchOff_;
    allowSwitchOff_ = true;
    // toggles() returns a copy, so a handler that makes a toggle join or leave does not disturb
    // this loop.
    for (Toggle* t : toggles()) t->Set(false, notify);
    allowSwitchOff_ = allow;
}

void ToggleGroup::Register(Toggle* toggle) {
    // Drops entries whose toggle is gone; a repeated join leaves the list as it is.
    std::erase_if(toggles_, [](const Weak<Toggle>& w) { return !w; });
    for (const auto& w : toggles_)
        if (w.Get() == toggle) return;
    toggles_.emplace_back(toggle);
}

void ToggleGroup::Unregister(Toggle* toggle) {
    std::erase_if(toggles_, [toggle](const Weak<Toggle>& w) { return !w || w.Get() == toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle* toggle, bool notify) {
    bool allow = allowSwitchOff_;
    allowSwitchOff_ = true;  // the others go off even when the group keeps one on
    for (Toggle* t : toggles())
        if (t != toggle) t->Set(false, notify);
    allowSwitchOff_ = allow;
}

}  // namespace Engine
