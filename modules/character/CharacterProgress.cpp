/*
 * Feeds the unlock counts of the scene's character manager to the progress screen; the item
 * switches itself off at start when there is no manager or catalogue.
 */
#include "modules/character/CharacterProgress.h"

#include "engine/core/SceneService.h"
#include "modules/character/CharacterManager.h"

namespace Zentrova::Module::Character {

void CharacterProgress::OnStart() {
    const CharacterManager* m = Engine::FindService<CharacterManager>();
    if (!m || !m->CharacterSettings) {
        Enabled = false;
        return;
    }
    Enabled = m->CharacterSettings->IncludeInProgress;
    SortPriority = m->CharacterSettings->ProgressSortPriority;
}

Framework::Progress::ProgressFraction CharacterProgress::GetProgress() const {
    const CharacterManager* m = Engine::FindService<CharacterManager>();
    // Can run without a manager, since OnStart only turns the item off; an empty fraction is
    // returned then.
    if (!m) return {};
    return {m->GetUnlockedCount(false), m->GetUnlockableTotal(false)};
}

}  // namespace Zentrova::Module::Character
