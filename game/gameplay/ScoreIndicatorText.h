#pragma once
#include <functional>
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

    // The game's translation of a term; the term itself until localization plugs in.
    static std::function<std::string(std::string_view term)> Translate;
    static std::string Lang(std::string_view term);

protected:
    void OnEnable() override;
};

}  // namespace Zentrova::Torvella::Gameplay
