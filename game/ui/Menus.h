#pragma once
#include <string>

namespace Engine {
class Canvas;
class Scene;
}  // namespace Engine

namespace Zentrova::Framework::Menu {
class MenuDialog;
class MenuFront;
class MenuHighScore;
class MenuScreenManager;
class MenuSettings;
}  // namespace Zentrova::Framework::Menu

namespace Zentrova::Torvella::UI {

class GameScreens;
class LevelSelectMenu;
class MainMenu;
class PauseMenu;

// What BuildMenus made (null where a screen could not be built).
struct MenuObjects {
    Engine::Canvas* canvas = nullptr;
    Framework::Menu::MenuScreenManager* manager = nullptr;
    MainMenu* mainMenu = nullptr;
    LevelSelectMenu* levelSelect = nullptr;
    PauseMenu* pauseMenu = nullptr;
    Framework::Menu::MenuDialog* dialog = nullptr;
    // A front menu only where content still lists one.
    Framework::Menu::MenuFront* front = nullptr;
    Framework::Menu::MenuHighScore* highScore = nullptr;
    Framework::Menu::MenuSettings* settings = nullptr;
    GameScreens* screens = nullptr;
};

// Creates the game's menus from content/ui/menus.json: the animation handler, the
// screen manager, the menu canvas with the game's own screens ("overlays": the main
// menu, the level select, the in-run pieces, the pause menu, the dialog) and the
// framework's screens ("screens": the high-score screen, the settings), the event system,
// the Back key, and the one object the run reaches them through (GameplayLinks::screens).
// Call it after the gameplay scene is built. A menu file that cannot be read is logged and
// leaves the game without menus (a tap starts a run); a screen that cannot be built is
// logged and left out.
MenuObjects BuildMenus(Engine::Scene& scene);
MenuObjects BuildMenusFrom(Engine::Scene& scene, const std::string& menusFile);

}  // namespace Zentrova::Torvella::UI
