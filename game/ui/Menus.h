#pragma once
#include <string>

namespace Engine {
class Canvas;
class Scene;
}  // namespace Engine

namespace Zentrova::Framework::Menu {
class MenuFront;
class MenuHighScore;
class MenuScreenManager;
class MenuSettings;
}  // namespace Zentrova::Framework::Menu

namespace Zentrova::Torvella::UI {

class ScreenLinks;

// What BuildMenus made (null where a screen could not be built).
struct MenuObjects {
    Engine::Canvas* canvas = nullptr;
    Framework::Menu::MenuScreenManager* manager = nullptr;
    Framework::Menu::MenuFront* front = nullptr;
    Framework::Menu::MenuHighScore* highScore = nullptr;
    Framework::Menu::MenuSettings* settings = nullptr;
    ScreenLinks* links = nullptr;
};

// Creates the game's menus from content/ui/menus.json: the animation handler, the
// screen manager, the menu canvas with the front menu, the high-score screen and the
// settings screen, the event system, and the link the run uses to reach them
// (GameplayLinks::screens). Call it after the gameplay scene is built. A menu file that
// cannot be read is logged and leaves the game without menus (a tap starts a run); a
// screen that cannot be built is logged and left out.
MenuObjects BuildMenus(Engine::Scene& scene);
MenuObjects BuildMenusFrom(Engine::Scene& scene, const std::string& menusFile);

}  // namespace Zentrova::Torvella::UI
