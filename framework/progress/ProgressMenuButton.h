#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "framework/menu/ReloadReceiver.h"

namespace Zentrova::Framework::Interface {
class NumbersUpdate;
}

namespace Zentrova::Framework::Progress {

// The overall completion on a menu button, rolling to a new value when it changes
// (shown without the roll during its first 5 s).
class ProgressMenuButton : public Engine::Component, public Menu::ReloadReceiver {
public:
    Engine::Weak<Interface::NumbersUpdate> progressText;
    bool firstTime = true;

    void Reload();
    void DisableFirstTime() { firstTime = false; }
    void OnReloadEvent() override { Reload(); }

protected:
    void Start() override;
    void OnEnable() override;
};

}  // namespace Zentrova::Framework::Progress
