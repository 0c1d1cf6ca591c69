/*
 * Shows or hides a menu object by whether the game reports challenges as on, tested at Start and
 * at each later enable; with no game service, challenges count as off.
 */
#include "modules/challenge/MainMenuChallengeItem.h"

#include "engine/core/GameObject.h"
#include "engine/core/SceneService.h"
#include "modules/challenge/IChallengeGame.h"

namespace Zentrova::Module::Challenge {

namespace {
bool ChallengesOn() {
    const IChallengeGame* game = Engine::FindService<IChallengeGame>();
    return game && game->ChallengesEnabled();
}
}  // namespace

void MainMenuChallengeItem::Start() {
    hasStarted = true;
    Apply();
}

void MainMenuChallengeItem::OnEnable() {
    if (hasStarted) Apply();
}

void MainMenuChallengeItem::Apply() {
    const bool show = ChallengesOn() == enableIfChallengesEnabled;
    if (gameObject().activeSelf() != show) gameObject().SetActive(show);
}

}  // namespace Zentrova::Module::Challenge
