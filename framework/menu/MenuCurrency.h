#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class Text;
}

namespace Zentrova::Framework::Menu {

// The coin balance in a label, counting up visibly when it changes (after the first
// five seconds, which only set it).
class MenuCurrency : public Engine::Component {
public:
    std::string currencyStatName = "Currency";
    Engine::Weak<Engine::Text> currencyText;
    bool firstTime = true;

    void UpdateCurrency();

protected:
    void Start() override;
};

}  // namespace Zentrova::Framework::Menu
