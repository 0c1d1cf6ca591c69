#pragma once
#include "engine/core/SceneService.h"

namespace Zentrova::Torvella::UI {

// What the main menu needs of the character (and theme) menus, which provide it as a
// scene service when they exist; without one the menu's character control does nothing
// and no unlock prompt is shown.
class ICharacterMenus {
public:
    static inline Engine::SceneService<ICharacterMenus> instance;

    virtual ~ICharacterMenus() = default;
    // The character menu, or the combined character-and-theme menu when themes are chosen
    // there; the main menu has closed itself by then.
    virtual void OpenCharacterMenu() = 0;
    // A character or theme menu is up (moving in counts): the main menu then leaves the
    // figure and the theme as that menu shows them, and the score markers stay hidden.
    virtual bool IsOpen() const = 0;
    // The main menu has just opened. On the first opening since the app started the
    // pending unlock prompts are dropped; on a later one the next pending unlock is shown.
    virtual void OnMainMenuOpened(bool firstOpen) = 0;
};

}  // namespace Zentrova::Torvella::UI
