#pragma once
#include "engine/core/Component.h"

namespace Zentrova::Framework {

// What screens and menus drive: the five plays of an animation component. Each does
// nothing here; animators and activators fill them in.
class ZentrovaAnimation : public Engine::Component {
public:
    virtual void DoAnimate() {}
    virtual void DoAnimateBackwards() {}
    virtual void DoAnimateWithoutDelay() {}
    virtual void DoAnimateBackwardsWithoutDelay() {}
    virtual void DoAnimateBackwardsWithNewDelay(float /*delay*/) {}
};

}  // namespace Zentrova::Framework
