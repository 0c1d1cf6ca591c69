#pragma once
#include <string_view>

namespace Engine {
class GameObject;
class Transform;
}  // namespace Engine

namespace Zentrova::Module::Character {

class CharacterItem;

// What the character screens ask of the game's scene: figures to look at, the camera,
// the player's figure and the main menu. The game provides it as a scene service;
// without one the screens show no figures and move nothing.
class ICharacterStage {
public:
    virtual ~ICharacterStage() = default;
    // The character's figure under `parent`, for looking at only: no player, no physics
    // that moves it. Null when its template is missing.
    virtual Engine::GameObject* CreateFigure(const CharacterItem& character, Engine::Transform& parent) = 0;
    // A named camera move ("toCharacterSelect", "toMainMenu").
    virtual void MoveCamera(std::string_view animation) = 0;
    // Takes the player's figure out of the scene (the carousel stands in its place).
    virtual void RemovePlayerFigure() = 0;
    // Places the selected character's figure, in its theme when themes follow characters.
    virtual void PlaceSelectedFigure() = 0;
    // The theme of this character's category.
    virtual void ShowThemeOf(const CharacterItem& character) = 0;
    virtual void OpenMainMenu() = 0;
};

}  // namespace Zentrova::Module::Character
