#pragma once
#include "engine/core/Component.h"

namespace Zentrova::Module::Leaderboard {

// The menus' leaderboard button. With no game services to show, it hides itself when it
// starts; a press (were it shown) asks for the view.
class LeaderboardButton : public Engine::Component {
public:
    void OnPress();

protected:
    void Start() override;
};

}  // namespace Zentrova::Module::Leaderboard
