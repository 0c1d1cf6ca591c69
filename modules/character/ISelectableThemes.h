#pragma once

namespace Zentrova::Module::Character {

// What the selection needs to know of the game's themes: the first-launch choice and
// whether a stored choice can still be shown. The game provides it as a scene service.
class ISelectableThemes {
public:
    virtual ~ISelectableThemes() = default;
    virtual int FirstThemeId() const = 0;
    // A theme of that id exists and is unlocked.
    virtual bool IsThemeSelectable(int id) = 0;
};

}  // namespace Zentrova::Module::Character
