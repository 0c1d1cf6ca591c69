/*
 * Keeps the player's character and theme choices in memory and writes changes through to the save
 * file. Its getters and setters first load their half of the state if that has not happened yet;
 * the two halves have separate flags and keys, so loading one leaves the other alone. A setter
 * checks its candidate, changes the chosen value and its random flag together, then stores both.
 * Buying runs through the same character setter once the coins are spent and the unlock is
 * recorded.
 */
#include "modules/character/CharacterSelection.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Storage.h"
#include "framework/stats/StatManager.h"
#include "modules/character/CharacterManager.h"
#include "modules/character/ISelectableThemes.h"

namespace Zentrova::Module::Character {

namespace {
Engine::SaveFile& Saves() {
    return Engine::Storage::Current().Saves();
}
CharacterManager* Manager() {
    return Engine::FindService<CharacterManager>();
}
}  // namespace

void CharacterSelection::Awake() {
    Engine::Provide<CharacterSelection>(*this, this);
}

std::shared_ptr<const CharacterItem> CharacterSelection::DefaultCharacter() const {
    const CharacterManager* m = Manager();
    if (!m || !m->CharacterSettings || m->CharacterSettings->DefaultCharacters.empty()) return nullptr;
    return m->CharacterSettings->DefaultCharacters.front();
}

// Calling this again drops the choice in memory and rereads the save file. When the random flag is
// set it returns before looking at the stored id, so SelectedCharacter stays null.
void CharacterSelection::Init() {
    hasInited = true;
    const Engine::SaveFile& saves = Saves();
    SelectRandomCharacter = saves.LoadBool(SelectionKeys::SelectedCharacterRandom.identifier).value_or(false);
    SelectedCharacter.reset();
    if (SelectRandomCharacter) return;
    std::shared_ptr<const CharacterItem> fallback = DefaultCharacter();
    const std::optional<int32_t> stored = saves.LoadInt(SelectionKeys::SelectedCharacter.identifier);
    // No stored id is the normal first launch, so the default is taken without the warning below.
    if (!stored) {
        SelectedCharacter = fallback;
        return;
    }
    const CharacterManager* m = Manager();
    std::shared_ptr<const CharacterItem> c;
    // Without a manager or catalogue c stays null, and the test below then stops at !c before it
    // would dereference m.
    if (m && m->CharacterSettings)
        for (const auto& item : m->CharacterSettings->Characters)
            if (item && item->ID == *stored) c = item;
    // A figure the player cannot have (a catalogue that changed, a damaged store) must
    // not be the one on the tower.
    if (!c || !m->IsUnlocked(*c)) {
        Engine::Log::Warning("The stored character " + std::to_string(*stored) +
                             (c ? " is locked" : " is not in the catalogue") + "; selecting " +
                             (fallback ? fallback->Name : std::string("nobody")));
        // Replaces the choice in memory only. The stored id stays in the save file until the next
        // successful SetCharacter with a character.
        c = fallback;
    }
    SelectedCharacter = c;
}

void CharacterSelection::InitTheme() {
    themeHasInited = true;
    const Engine::SaveFile& saves = Saves();
    SelectRandomTheme = saves.LoadBool(SelectionKeys::SelectRandomTheme.identifier).value_or(false);
    SelectedTheme.reset();
    if (SelectRandomTheme) return;
    ISelectableThemes* themes = Engine::FindService<ISelectableThemes>();
    // Without a theme service the first theme counts as 0 and a stored id is accepted unchecked,
    // as there is nothing to ask.
    const int first = themes ? themes->FirstThemeId() : 0;
    int id = saves.LoadInt(SelectionKeys::SelectedTheme.identifier).value_or(first);
    if (themes && !themes->IsThemeSelectable(id)) {
        Engine::Log::Warning("The stored theme " + std::to_string(id) + " cannot be shown; choosing theme " +
                             std::to_string(first));
        id = first;
    }
    SelectedTheme = id;
}

// Null can also mean that no default character was available; SelectRandomCharacter tells the two
// cases apart.
std::shared_ptr<const CharacterItem> CharacterSelection::GetSelectedCharacter() {
    InitIfNotInited();
    return SelectRandomCharacter ? nullptr : SelectedCharacter;
}

// Draws without touching the selection or the save file. Null means no manager or nothing
// unlocked.
std::shared_ptr<const CharacterItem> CharacterSelection::GetRandomCharacter(const CharacterItem* onScreen) {
    InitIfNotInited();
    const CharacterManager* m = Manager();
    if (!m) return nullptr;
    auto unlocked = m->GetUnlockedCharacters();
    if (unlocked.empty()) return nullptr;
    auto& random = Engine::Random::Global();
    // The result indexes the list directly, so the upper bound has to be exclusive: with 3
    // unlocked characters the valid draws are 0, 1 and 2.
    auto draw = [&] { return unlocked[static_cast<size_t>(random.Range(0, static_cast<int>(unlocked.size())))]; };
    if (unlocked.size() < 2) return draw();
    std::shared_ptr<const CharacterItem> pick;
    // The limit matters with exactly two unlocked characters when one is selected and the other is
    // on screen: no draw can pass, so the 20th is returned although it repeats one of them.
    for (int i = 0; i < 20; ++i) {
        pick = draw();
        if (pick != SelectedCharacter && pick.get() != onScreen) break;
    }
    return pick;
}

bool CharacterSelection::SetCharacter(std::shared_ptr<const CharacterItem> c) {
    InitIfNotInited();
    CharacterManager* m = Manager();
    // A null c skips this test, so the random choice can be set even without a manager.
    if (c && (!m || !m->Status(c->ID) || !m->IsUnlocked(*c))) {
        Engine::Log::Warning("Cannot select " + c->Name + ": it is locked");
        return false;
    }
    SelectedCharacter = c;
    // Derived from the pointer so that the two fields cannot disagree: null turns random on, a
    // character turns it off.
    SelectRandomCharacter = !c;
    if (c && m) m->ClearNewUnlock(c->ID);
    StoreCharacter();
    return true;
}

bool CharacterSelection::BuyCharacter(std::shared_ptr<const CharacterItem> c, int price) {
    CharacterManager* m = Manager();
    if (!c || !m || !m->Status(c->ID)) return false;
    // An owned character is simply selected: the price is not looked at and no coins are taken.
    if (m->IsUnlocked(*c)) return SetCharacter(c);
    if (price < 1) {
        Engine::Log::Warning("Cannot buy " + c->Name + " for " + std::to_string(price) + " coins");
        return false;
    }
    Framework::Stats::StatManager* stats = Engine::FindService<Framework::Stats::StatManager>();
    Framework::Stats::Stat* currency = stats ? stats->GetStatFromName("TotalCurrency") : nullptr;
    // Read before spending because the log lines below report the old balance; the decision itself
    // is left to TrySpendCurrency.
    const int before = currency ? currency->GetStatValue().GetInt() : 0;
    if (!currency || !currency->TrySpendCurrency(price)) {
        Engine::Log::Info("Could not unlock character; player has too little currency: required " +
                          std::to_string(price) + ", available " + std::to_string(before));
        return false;
    }
    Engine::Log::Info("Sufficient currency to buy character: required " + std::to_string(price) + ", available " +
                      std::to_string(before));
    Engine::Log::Info("Bought character; currency now available is " +
                      std::to_string(currency->GetStatValue().GetInt()));
    // Must come before SetCharacter, which refuses a character that is still locked.
    m->UnlockSpecific(c->ID, false);
    return SetCharacter(c);
}

std::optional<int> CharacterSelection::GetChosenTheme() {
    InitThemeIfNotInited();
    return SelectRandomTheme ? std::nullopt : SelectedTheme;
}

bool CharacterSelection::SetTheme(std::optional<int> themeId) {
    InitThemeIfNotInited();
    ISelectableThemes* themes = Engine::FindService<ISelectableThemes>();
    // Clearing the choice with no id skips the check, and so does a scene without a theme service.
    if (themeId && themes && !themes->IsThemeSelectable(*themeId)) {
        Engine::Log::Warning("Cannot choose theme " + std::to_string(*themeId) + ": it is locked or missing");
        return false;
    }
    SelectedTheme = themeId;
    SelectRandomTheme = !themeId;
    StoreTheme();
    return true;
}

// For the random choice the id key keeps its old value: selecting 7 and then random leaves 7
// beside a true flag. Init reads the flag first, so the 7 is ignored.
void CharacterSelection::StoreCharacter() const {
    Engine::SaveFile& saves = Saves();
    if (SelectedCharacter) saves.SaveInt(SelectionKeys::SelectedCharacter.identifier, SelectedCharacter->ID);
    saves.SaveBool(SelectionKeys::SelectedCharacterRandom.identifier, SelectRandomCharacter);
}

void CharacterSelection::StoreTheme() const {
    Engine::SaveFile& saves = Saves();
    // Tests whether an id is present, not its value, so theme 0 is stored like the others.
    if (SelectedTheme) saves.SaveInt(SelectionKeys::SelectedTheme.identifier, *SelectedTheme);
    saves.SaveBool(SelectionKeys::SelectRandomTheme.identifier, SelectRandomTheme);
}

}  // namespace Zentrova::Module::Character
