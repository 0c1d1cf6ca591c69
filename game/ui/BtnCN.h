#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Text;
}

namespace Zentrova::Torvella::UI {

// The labels of the menu's character and theme buttons, from the word table.
class BtnCN : public Engine::Component {
public:
    Engine::Weak<Engine::Text> charTxt;
    Engine::Weak<Engine::Text> temTxt;

protected:
    void Start() override;
};

}  // namespace Zentrova::Torvella::UI
