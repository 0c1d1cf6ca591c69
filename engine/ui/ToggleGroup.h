#pragma once
#include <vector>

#include "engine/core/Object.h"
#include "engine/ui/UiBehaviour.h"

namespace Engine {

class Toggle;

// At most one of its toggles is on; unless switching off is allowed, a tap on
// the one that is on keeps it on.
class ToggleGroup : public UiBehaviour {
public:
    bool allowSwitchOff() const { return allowSwitchOff_; }
    ToggleGroup& SetAllowSwitchOff(bool allow);
    bool AnyTogglesOn() const;
    Toggle* ActiveToggle() const;
    void SetAllTogglesOff(bool notify = true);
    // The live toggles of the group, in the order they joined.
    std::vector<Toggle*> toggles() const;

private:
    friend class Toggle;
    void Register(Toggle* toggle);
    void Unregister(Toggle* toggle);
    void NotifyToggleOn(Toggle* toggle, bool notify);

    bool allowSwitchOff_ = false;
    std::vector<Weak<Toggle>> toggles_;
};

}  // namespace Engine
