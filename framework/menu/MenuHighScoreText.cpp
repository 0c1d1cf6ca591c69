/*
 * Caches the manager's high-score screen on each enable, keeping the earlier reference when there
 * is no manager.
 */
#include "framework/menu/MenuHighScoreText.h"

#include "framework/menu/MenuHighScore.h"
#include "framework/menu/MenuScreenManager.h"

namespace Zentrova::Framework::Menu {

void MenuHighScoreText::OnEnable() {
    if (MenuScreenManager::InstanceExists()) menu = MenuScreenManager::Instance()->GetMenuScreen<MenuHighScore>();
}

}  // namespace Zentrova::Framework::Menu
