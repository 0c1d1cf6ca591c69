#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Text;
}

namespace Zentrova::Torvella::UI {

// A title label that shows the game's name from the word table.
class TCN : public Engine::Component {
public:
    Engine::Weak<Engine::Text> tile;

protected:
    void Start() override;
};

}  // namespace Zentrova::Torvella::UI
