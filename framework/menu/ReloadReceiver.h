#pragma once

namespace Zentrova::Framework::Menu {

// Components under a front menu that refresh what they show when the menu reloads
// (buttons showing progress). Implement it next to deriving from Engine::Component.
class ReloadReceiver {
public:
    virtual ~ReloadReceiver() = default;
    virtual void OnReloadEvent() = 0;
};

}  // namespace Zentrova::Framework::Menu
