/*
 * Makes the numbered tiles of a level page and keeps each one's look in step with the stored
 * progress. The generator replaces its object's children with tiles from a template and gives each
 * its category and level through Init. From then on every enabling compares the level manager's
 * answer with the tile's own isComplete flag, which decides between a hidden checkmark, a finished
 * one and one that plays. A press is passed to LevelSelectMenu, which decides whether the level
 * can start.
 */
#include "game/ui/LevelSelectTile.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/SoundRequests.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/level_manager/LevelManager.h"
#include "game/themes/Theme.h"
#include "game/ui/LevelSelectMenu.h"

namespace Zentrova::Torvella::UI {

void LevelSelectTile::Init(int categoryIndex, int level) {
    categoryID = categoryIndex;
    levelID = level;
    // Levels count from 0 in code and from 1 on screen: level 0 shows "1".
    if (Engine::Text* t = textID.Get()) t->SetText(std::to_string(level + 1));
    init = true;
    const LevelManager::LevelManager* levels = LevelManager::LevelManager::instance;
    // Taken from the stored progress before EnableStep runs, so a level finished long ago gets its
    // finished checkmark without animation or sound.
    isComplete = levels && levels->GetLevelCompleted(categoryIndex, level);
    if (levels && levels->levelSettings && categoryIndex >= 0 &&
        categoryIndex < static_cast<int>(levels->levelSettings->LevelCategories.size()))
        category = levels->levelSettings->LevelCategories[static_cast<size_t>(categoryIndex)];
    EnableStep();
}

void LevelSelectTile::OnEnable() {
    // Before Init the ids are still their defaults, and the tile would show the state of category
    // 0, level 0.
    if (init) EnableStep();
}

void LevelSelectTile::EnableStep() {
    const LevelManager::LevelManager* levels = LevelManager::LevelManager::instance;
    const bool completed = levels && levels->GetLevelCompleted(categoryID, levelID);
    if (completed) {
        if (isComplete) {
            EndCheckmarkAnimation();
        } else {
            // Set before the next enabling, which then takes the branch above: the animation plays
            // once per completion.
            isComplete = true;
            PlayCheckmarkAnimation();
            Engine::SoundRequests::PlaySound("levelCompleted");
        }
    } else if (Engine::GameObject* mark = checkmark.Get()) {
        mark->SetActive(false);
    }
    // Last, because the colours follow isComplete, which may just have changed.
    Colour();
}

void LevelSelectTile::Colour() {
    const std::shared_ptr<Themes::Theme> theme = LevelSelectMenu::CategoryTheme(categoryID);
    const bool done = isComplete;
    if (Engine::Image* b = bg.Get(); b && theme)
        b->SetColor(glm::vec4(glm::vec3(done ? theme->levelCompleteColor : theme->levelIncompleteColor), b->alpha()));
    if (Engine::Text* t = textID.Get()) t->SetColor(done ? textComplete : textIncomplete);
}

void LevelSelectTile::PlayCheckmarkAnimation() {
    if (Engine::GameObject* mark = checkmark.Get()) mark->SetActive(true);
    if (Engine::TweenAnimation* a = checkmarkAnimation.Get()) a->Restart();
}

void LevelSelectTile::EndCheckmarkAnimation() {
    if (Engine::GameObject* mark = checkmark.Get()) mark->SetActive(true);
    if (Engine::TweenAnimation* a = checkmarkAnimation.Get()) a->Complete();
}

void LevelSelectTile::StartLevel() {
    LevelSelectMenu* menu = LevelSelectMenu::instance;
    if (!menu || !menu->StartLevel(categoryID, levelID))
        Engine::Log::Warning("Level tile " + std::to_string(categoryID) + ":" + std::to_string(levelID + 1) +
                             " pressed while the level select cannot start a level");
}

void LevelSelectTile::InvokeStartLevel() {
    if (LevelManager::LevelManager* levels = LevelManager::LevelManager::instance)
        levels->StartLevel(categoryID, levelID);
}

void LevelSelectTileGenerator::Start() {
    // A copy of the list, so destroying children cannot disturb the loop over it.
    std::vector<Engine::Transform*> old = transform().children();
    for (Engine::Transform* child : old) scene().Destroy(&child->gameObject());
    const LevelManager::LevelManager* levels = LevelManager::LevelManager::instance;
    const int count = levels ? levels->CategoryGetLevelCount(categoryID) : 0;
    for (int level = 0; level < count; ++level) {
        Engine::GameObject* made = scene().Instantiate(tileTemplate, &transform());
        LevelSelectTile* tile = made ? made->GetComponent<LevelSelectTile>() : nullptr;
        if (!tile) {
            Engine::Log::Error("Level select: the tile template \"" + tileTemplate + "\" makes no level tile");
            if (made) scene().Destroy(made);
            // The remaining levels would use the same template, so one error is logged and the
            // page stops here.
            return;
        }
        made->transform().SetLocalScale(glm::vec3(1.0f));
        made->transform().SetLocalPosition(glm::vec3(0.0f));
        tile->Init(categoryID, level);
    }
}

}  // namespace Zentrova::Torvella::UI
