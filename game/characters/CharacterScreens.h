#pragma once

namespace Engine {
class Scene;
class Transform;
}  // namespace Engine

namespace Zentrova::Torvella {

// The character screens' way into this game's scene (figures from the character
// templates, the camera moves, the player's figure, the main menu) and the unlock
// overlay, over the menus on `canvas`. Call it after the characters and the menus exist.
void BuildCharacterScreens(Engine::Scene& scene, Engine::Transform& canvas);

}  // namespace Zentrova::Torvella
