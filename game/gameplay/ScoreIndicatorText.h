#pragma once
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Engine {
class TextMesh;
}

namespace Zentrova::Torvella::Gameplay {

// Closes a marker's popup. Its optional caption `t` reads the localized "LEVEL
// COMPLETED" whenever the popup is shown.
class ScoreIndicatorText : public Engine::Component {
public:
    Engine::Weak<Engine::TextMesh> t;

    // Deactivates the popup.
    void DelayCloseIndicatorText();

    // The term in the current language; the term itself when no translation has it
    // (the markers' words are written as they read in English).
    static std::string Lang(std::string_view term);

protected:
    void OnEnable() override;
};

}  // namespace Zentrova::Torvella::Gameplay
