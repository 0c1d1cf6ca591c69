/*
 * Feeds the progress screen from the ChallengeManager found in the scene. Visibility and sort
 * order are read once in OnStart, while the fraction is fetched from the manager at each call.
 */
#include "modules/challenge/ChallengeProgress.h"

#include "engine/core/SceneService.h"
#include "modules/challenge/ChallengeManager.h"
#include "modules/challenge/ChallengeSettings.h"
#include "modules/challenge/IChallengeGame.h"

namespace Zentrova::Module::Challenge {

namespace {
bool ChallengesOn() {
    const IChallengeGame* game = Engine::FindService<IChallengeGame>();
    return game && game->ChallengesEnabled();
}
}  // namespace

void ChallengeProgress::OnStart() {
    const ChallengeManager* m = Engine::FindService<ChallengeManager>();
    // A missing manager, missing settings, a missing game service or switched-off challenges all
    // disable the item, and SortPriority is then left untouched.
    if (!m || !m->challengeSettings || !ChallengesOn()) {
        Enabled = false;
        return;
    }
    Enabled = m->challengeSettings->IncludeInProgress;
    SortPriority = m->challengeSettings->ProgressSortPriority;
}

Framework::Progress::ProgressFraction ChallengeProgress::GetProgress() const {
    const ChallengeManager* m = Engine::FindService<ChallengeManager>();
    if (!m) return {};
    return {m->GetChallengeNumber(), m->GetChallengeTotal()};
}

}  // namespace Zentrova::Module::Challenge
