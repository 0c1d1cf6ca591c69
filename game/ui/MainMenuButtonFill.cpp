/*
 * Sets a menu button's fill from the player's progress and hides coin pieces when the game has no
 * coins. Both components skip enablings that come before their Start, which does the first refresh
 * itself, and refresh on each later one.
 */
#include "game/ui/MainMenuButtonFill.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Image.h"
#include "game/gameplay/GameManager.h"
#include "game/level_manager/LevelManager.h"

namespace Zentrova::Torvella::UI {

float MainMenuButtonFill::Fraction(int done, int all) {
    // Also keeps the division below away from zero. 3 of 12 gives 0.25, 0 of 0 gives 0, and 13 of
    // 12 is capped at 1.
    if (all <= 0 || done <= 0) return 0.0f;
    return done >= all ? 1.0f : static_cast<float>(done) / static_cast<float>(all);
}

float MainMenuButtonFill::CurrentFill() const {
    switch (fillType) {
        case FillType::Levels: {
            const LevelManager::LevelManager* levels = LevelManager::LevelManager::instance;
            return levels ? Fraction(levels->TotalGetLevelCompletedCount(), levels->TotalGetLevelCount()) : 0.0f;
        }
        case FillType::Characters:
            // The character catalogue counts its unlocks once it exists.
            return 0.0f;
        case FillType::Null:
            break;
    }
    return 0.0f;
}

void MainMenuButtonFill::Start() {
    hasStarted = true;
    (void)StartRoutine(FillNextFrame());
}

void MainMenuButtonFill::OnEnable() {
    if (hasStarted) (void)StartRoutine(FillNextFrame());
}

Engine::Routine MainMenuButtonFill::FillNextFrame() {
    co_await Engine::NextFrame{};
    if (Engine::Image* i = image.Get()) i->SetFillAmount(CurrentFill());
}

void MainMenuCurrencyItem::Start() {
    hasStarted = true;
    Apply();
}

void MainMenuCurrencyItem::OnEnable() {
    if (hasStarted) Apply();
}

void MainMenuCurrencyItem::Apply() {
    const Gameplay::GameManager* gm = Gameplay::GameManager::instance;
    // This only ever hides: with coins on the object is left as it is. Without a game manager
    // coins count as off.
    if (!(gm && gm->CurrencyEnabled())) gameObject().SetActive(false);
}

}  // namespace Zentrova::Torvella::UI
