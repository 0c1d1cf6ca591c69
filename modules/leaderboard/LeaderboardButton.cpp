/*
 * Hides the button's object at start, and passes a press to the leaderboard manager only when an
 * instance exists.
 */
#include "modules/leaderboard/LeaderboardButton.h"

#include "engine/core/GameObject.h"
#include "modules/leaderboard/Leaderboards.h"

namespace Zentrova::Module::Leaderboard {

void LeaderboardButton::Start() {
    gameObject().SetActive(false);
}

void LeaderboardButton::OnPress() {
    if (Leaderboards* manager = Leaderboards::Instance()) manager->TryOpenLeaderboard(true);
}

}  // namespace Zentrova::Module::Leaderboard
