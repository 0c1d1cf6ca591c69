#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Zentrova::Framework::Menu {

class MenuFront;

// A play button's holder; the game wires its own start into the button.
class MenuPlay : public Engine::Component {
public:
    bool CloseAndReopenMenu = true;
    Engine::Weak<MenuFront> menu;

    void Play() {}
};

}  // namespace Zentrova::Framework::Menu
