#pragma once
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "framework/utility/Singleton.h"
#include "modules/character/ISelectableThemes.h"

namespace Zentrova::Framework::Events {
class GameEventArgs;
}
namespace Zentrova::Module::Character {
class CharacterItem;
}

namespace Zentrova::Torvella::Themes {

class Theme;

// Keeps which themes are unlocked. A theme belongs to the character category of its
// position and unlocks once the player owns a character of that category: at launch
// for the characters owned, and at once for a character that arrives without an unlock
// notice (bought, drawn at random). A character announced with a notice has its theme
// unlocked by the announcement, which shows both.
//
// Stored through the save system: "ThemeUnlocked" + id (bool). Fills the theme builder's
// isThemeUnlocked and answers the selection which themes can be chosen.
class ThemeManager : public Framework::Utility::Singleton<ThemeManager>, public Module::Character::ISelectableThemes {
public:
    struct UnlockStatus {
        // The theme is unlocked.
        bool CharacterUnlocked = false;
        bool NewUnlock = false;
        bool NewUnlockNotice = false;
    };
    static constexpr std::string_view UnlockedKeyPrefix = "ThemeUnlocked";

    // Every theme counts as unlocked.
    bool UnlockAllThemes = false;
    // Unlocked from the start (the builder's themes with these ids when none are given).
    std::vector<std::shared_ptr<Theme>> DefaultThemes;
    std::map<int, UnlockStatus> UnlockData;

    // Builds UnlockData when it is empty, from the builder's list of themes.
    void SetDefaultUnlocks();
    // Unlocks the theme of every owned character's category that is still locked, taking
    // over the character's new marks.
    void SetCharacterBasedUnlocks();
    // Unlocks the theme of the character's category; false when it was unlocked already
    // or the category has no theme (with a warning).
    bool UnlockThemeFromCharacter(const Module::Character::CharacterItem& c);
    void UnlockThemeWithID(int id);
    bool UnlockedTheme(int id);
    // The first theme of the builder's list with that id; none when there is none.
    std::shared_ptr<Theme> GetThemeWithID(int id) const;
    bool IsDefaultTheme(int id) const;
    bool IsDefaultTheme(const Theme& t) const;
    UnlockStatus* Status(int id);

    int FirstThemeId() const override;
    bool IsThemeSelectable(int id) override;

protected:
    void AwakeSingleton() override;
    void Start() override;
    void OnDestroy() override;

private:
    // The table is built at the first frame or at the first question, whichever comes
    // first: the builder asks for the chosen theme on its own first frame.
    void EnsureUnlockTable();
    void OnCharacterUnlocked(const Framework::Events::GameEventArgs& args);
    bool subscribed_ = false;
    bool tableBuilt_ = false;
};

}  // namespace Zentrova::Torvella::Themes
