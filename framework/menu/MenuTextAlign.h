#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Text;
}

namespace Zentrova::Framework::Menu {

// Keeps this element just after the end of a text whose width changes (a coin icon
// after the balance).
class MenuTextAlign : public Engine::Component {
public:
    Engine::Weak<Engine::Text> alignTarget;
    float fixedOffset = -20.0f;
    std::string currText;

    static float GetTextOffset(const Engine::Text& text);

protected:
    void Update() override;
};

}  // namespace Zentrova::Framework::Menu
