#pragma once
#include "engine/core/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiEvent.h"

namespace Engine {

class Graphic;
class ToggleGroup;

// An on/off control. A tap flips it; its checkmark graphic is shown while on.
// In a group, turning one on turns the others off.
class Toggle : public Selectable {
public:
    ToggleEvent onValueChanged;

    bool isOn() const { return isOn_; }
    // Changes the value and, when it changed, runs onValueChanged.
    void SetIsOn(bool on);
    // Changes the value and the checkmark without running the handlers
    // (showing a stored setting).
    void SetIsOnWithoutNotify(bool on);

    Graphic* checkmark() const { return checkmark_.Get(); }
    Toggle& SetCheckmark(Graphic* graphic);
    ToggleGroup* group() const { return group_.Get(); }
    Toggle& SetGroup(ToggleGroup* group);

    unsigned pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
    void OnPointerClick(const PointerEvent& e) override;

protected:
    void OnUiEnable() override;
    void OnUiDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void ShowCheckmark();

    bool isOn_ = false;
    Weak<Graphic> checkmark_;
    Weak<ToggleGroup> group_;
};

}  // namespace Engine
