#pragma once
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace Zentrova::Framework::Menu {

class MenuHighScore;

// Looks the high-score screen up when enabled (a label that shows its value).
class MenuHighScoreText : public Engine::Component {
public:
    Engine::Weak<MenuHighScore> menu;

protected:
    void OnEnable() override;
};

}  // namespace Zentrova::Framework::Menu
