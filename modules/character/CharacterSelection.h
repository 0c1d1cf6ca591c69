#pragma once
#include <memory>
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/SceneService.h"
#include "framework/saving/SaveIdentifier.h"
#include "framework/saving/SaveKeyPair.h"
#include "modules/character/CharacterItem.h"

namespace Zentrova::Module::Character {

// The player's choice of character and theme, read from and written to the save file
// directly: the one model that the theme builder, the run and the character screens
// (the grid menu with its theme tab, the carousel) all read and change. One per scene.
//
// Read on first use. First launch (no keys): the first default character, not random;
// the first theme, not random. A stored character that the catalogue no longer holds or
// that is locked, and a stored theme that is gone or locked, fall back to those with a
// warning.
class CharacterSelection : public Engine::Component {
public:
    static inline Engine::SceneService<CharacterSelection> instance;

    struct SelectionKeys : Framework::Saving::SaveIdentifier {
        static inline const Framework::Saving::SaveKeyPair SelectedCharacter{
            "SelectedCharacter", Framework::Saving::SaveObjectType::Integer};
        static inline const Framework::Saving::SaveKeyPair SelectedCharacterRandom{
            "SelectedCharacterRandom", Framework::Saving::SaveObjectType::Boolean};
        static inline const Framework::Saving::SaveKeyPair SelectedTheme{"SelectedTheme",
                                                                         Framework::Saving::SaveObjectType::Integer};
        static inline const Framework::Saving::SaveKeyPair SelectRandomTheme{
            "SelectRandomTheme", Framework::Saving::SaveObjectType::Boolean};
    };

    // The character choice; SelectedCharacter is none while the random choice is on.
    bool SelectRandomCharacter = false;
    std::shared_ptr<const CharacterItem> SelectedCharacter;
    bool hasInited = false;
    // The theme choice; SelectedTheme is none while the random theme is on.
    bool SelectRandomTheme = false;
    std::optional<int> SelectedTheme;
    bool themeHasInited = false;

    void Init();
    void InitIfNotInited() {
        if (!hasInited) Init();
    }
    void InitTheme();
    void InitThemeIfNotInited() {
        if (!themeHasInited) InitTheme();
    }

    // The selection; none while the random choice is on.
    std::shared_ptr<const CharacterItem> GetSelectedCharacter();
    // The catalogue's first default character.
    std::shared_ptr<const CharacterItem> DefaultCharacter() const;
    // A uniform choice among the unlocked characters; with two or more, redrawn (up to 20
    // draws) while it is the selection or `onScreen`.
    std::shared_ptr<const CharacterItem> GetRandomCharacter(const CharacterItem* onScreen = nullptr);
    // Selects an unlocked character (none: the random choice), clears its new mark and
    // stores the choice. False, changing nothing, for a locked or unknown character.
    bool SetCharacter(std::shared_ptr<const CharacterItem> c);
    // Buys a locked character for `price` coins of "TotalCurrency", unlocks and selects
    // it. False, with the balance unchanged, when the balance is short or the price is
    // not a price.
    bool BuyCharacter(std::shared_ptr<const CharacterItem> c, int price);

    // The chosen theme's id; none while the random theme is on.
    std::optional<int> GetChosenTheme();
    // Chooses a theme by id (none: the random theme) and stores the choice. False,
    // changing nothing, for a theme that cannot be chosen.
    bool SetTheme(std::optional<int> themeId);

protected:
    void Awake() override;
    void OnDestroy() override {}

private:
    void StoreCharacter() const;
    void StoreTheme() const;
};

}  // namespace Zentrova::Module::Character
