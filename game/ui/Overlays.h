#pragma once
#include <string>

namespace Engine {
class ContentErrors;
class Scene;
class Transform;
}  // namespace Engine

namespace Zentrova::Torvella::UI {

class GameScreens;
struct MenuObjects;

// Builds one of the game's own screens from its content file (content/ui/main_menu.json
// and the like): the main menu, the level select, the pause menu, the in-run pieces
// ("Hud": coins, the reward label, the pause control) or the dialog. A file is
//   {"type": "MainMenu", "layout": {UiBuilder description}, "tweens": [authored tweens,
//    "target" the path of the element they move], "buttons": {"path": "Action"},
//    "accent": [paths of graphics in the theme's accent], "labels": {"path": "TCN"},
//    "templates": {...}, "fields": {what the type needs, by path}}
// The layout goes under `canvas` unless it has a canvas of its own. Everything is read and
// checked before the screen joins the scene: a bad file is its lines in `errors` (with the
// file and the path), false back, and leaves nothing behind.
bool BuildOverlay(Engine::Scene& scene, Engine::Transform& canvas, const std::string& file, GameScreens& screens,
                  MenuObjects& made, Engine::ContentErrors& errors);

}  // namespace Zentrova::Torvella::UI
