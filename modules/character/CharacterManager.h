#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/events/EventNames.h"
#include "framework/saving/SaveIdentifier.h"
#include "framework/saving/SaveKeyPair.h"
#include "framework/utility/Singleton.h"
#include "modules/character/CharacterSettings.h"

namespace Zentrova::Module::Character {

// The name of the progress event a specific unlock notifies.
struct CharacterEvent {
    static constexpr std::string_view onCharacterProgress = Framework::Events::EventNames::Character;
};

// Holds the unlock state of every character of the catalogue, performs every unlock
// (statistics, coins, random draws, rewards), stores them and answers which unlocks are
// still possible. One per scene.
//
// Stored through the save system: "CharacterUnlocked" + id (bool) per unlocked character,
// and two keys for other readers (a notification badge): whether a random unlock is
// possible and affordable now, and whether none is possible any more.
class CharacterManager : public Framework::Utility::Singleton<CharacterManager> {
public:
    struct CharacterSaveKeys : Framework::Saving::SaveIdentifier {
        static inline const Framework::Saving::SaveKeyPair IsCharacterUnlockAvailable{
            "CharacterModule__isCharacterUnlockAvailable", Framework::Saving::SaveObjectType::Boolean};
        static inline const Framework::Saving::SaveKeyPair AllPurchasableCharactersUnlocked{
            "CharacterModule__allPurchasableCharactersUnlocked", Framework::Saving::SaveObjectType::Boolean};
    };
    static constexpr std::string_view UnlockedKeyPrefix = "CharacterUnlocked";

    // Only CharacterUnlocked is stored; the two notice flags live for the program run.
    struct UnlockStatus {
        bool CharacterUnlocked = false;
        // Shown as new in the menus until selected.
        bool NewUnlock = false;
        // An unlock notice is due.
        bool NewUnlockNotice = false;
    };

    explicit CharacterManager(std::shared_ptr<Character::CharacterSettings> settings = nullptr)
        : CharacterSettings(std::move(settings)) {}

    std::shared_ptr<Character::CharacterSettings> CharacterSettings;
    std::map<int, UnlockStatus> UnlockData;
    std::string UnlockMessage;
    // Notified with the character after every random unlock.
    std::string UnlockEvent{Framework::Events::EventNames::OnRandomCharacterUnlocked};
    std::shared_ptr<const CharacterItem> UnlockedCharacter;
    // Price of the next coin-bought random unlock.
    int CharacterBuyCost = 0;
    bool LoggingEnabled = false;

    // Builds UnlockData when it is empty: defaults unlocked, others from their stored flag
    // (or all with the catalogue's UnlockAll).
    void SetDefaultUnlocks();

    bool IsUnlocked(int id) const;
    bool IsUnlocked(const CharacterItem& c) const { return IsUnlocked(c.ID); }
    // The status of a catalogue character; null for an id the catalogue does not hold.
    UnlockStatus* Status(int id);
    const UnlockStatus* Status(int id) const;

    // Unlocked characters; default characters only when countDefault.
    int GetUnlockedCount(bool countDefault) const;
    // The catalogue's size, less its default characters when countDefault is false.
    int GetUnlockableTotal(bool countDefault) const;
    // Characters of the category; 0 for a category outside the unlocking machine or the list.
    int GetTotalUnlocksForCategory(int categoryID) const;
    // Characters a random draw of the category could unlock now (the draw's own pool); 0
    // for a category outside the unlocking machine or the list.
    int GetEligibleUnlocksForCategory(int categoryID) const;
    // Category of the next random unlock, for `unlockCount` non-default unlocks so far:
    // the fixed order first, then a uniform choice among the categories a draw can unlock
    // from (any category when none can).
    int GetUnlockCategory(int unlockCount) const;
    // Whether a random unlock would find a character.
    bool CanUnlockRandomCharacter() const;
    // Unlocks a random character of the category (-1: the next random category), shown
    // by the scene's unlock presenter when `spinWheel`; none, with UnlockMessage "No
    // characters to unlock!", when the category has none to give.
    std::shared_ptr<const CharacterItem> UnlockRandomCharacter(int unlockCategory, bool spinWheel);
    // The coin-bought random unlock: draws the category once, spends CharacterBuyCost
    // from "TotalCurrency" only when that category has a character to give, unlocks it
    // and raises the price. None, with nothing spent, when it cannot.
    std::shared_ptr<const CharacterItem> BuyRandomCharacter(bool spinWheel);
    // Whether a random unlock asked to be shown would be (the scene has a presenter).
    bool CanPresentUnlock() const;
    // A random unlock is possible and "TotalCurrency" covers CharacterBuyCost.
    bool CanAffordRandomCharacter() const;
    // CharacterBuyCost += "IncreasePrice", capped at "MaxPrice".
    void RaiseBuyCost();
    // Unlocks one character; `notice` marks it new and due for an announcement. An id
    // the catalogue does not hold is skipped with a warning.
    void UnlockSpecific(int id, bool notice);
    // Statistic unlocks, passes repeated until one unlocks nothing; then "OnCharacterUnlock"
    // with the unlocks the statistic "CharactersUnlocked" has not counted yet.
    void UnlockCharactersBasedOnUnlockRequirements();
    // Writes the two availability keys.
    void CheckUnlockableCharacters();
    // Every character unlocked for this program run (not stored).
    void UnlockAll();

    // Unlocked characters in catalogue order.
    std::vector<std::shared_ptr<const CharacterItem>> GetUnlockedCharacters() const;
    // A uniform choice among them; none when there is none.
    std::shared_ptr<const CharacterItem> GetRandomUnlockedCharacter() const;
    // Position of the character among its category's characters; 0 when not found.
    int GetPositionInCatergory(int CharacterID, int categorieID) const;
    void ClearNewUnlocks();
    void ClearNewUnlock(int id);
    bool HasNewCharacters() const;
    // Deletes every save and stops saving for the rest of the program run.
    void DeleteSaves();
    void LogString(std::string_view text) const;

protected:
    void AwakeSingleton() override;
    // The coin price of a random unlock, then the availability keys.
    void Start() override;

private:
    std::vector<std::shared_ptr<const CharacterItem>> Pool(int category) const;
    bool InMachine(int category, bool warn) const;
    void Unlocked(const std::shared_ptr<const CharacterItem>& c, bool notice);
    int CategoryCount() const { return CharacterSettings ? CharacterSettings->CategoryCount() : 0; }
};

}  // namespace Zentrova::Module::Character
