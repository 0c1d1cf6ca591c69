/*
 * Decides which characters are unlocked and hands out new ones by random draw, by purchase or by
 * reaching a statistic. UnlockData holds the state by ID; it is filled on awake from the defaults
 * and the saved flags, before Start derives the price from it. A draw picks a category, then a
 * character from that category's Pool. Random and specific unlocks both mark UnlockData first and
 * then go through Unlocked, which saves the flag, refreshes the saved availability flags and tells
 * the listeners.
 */
#include "modules/character/CharacterManager.h"

#include <algorithm>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneService.h"
#include "framework/events/GameEventManager.h"
#include "framework/saving/SaveManager.h"
#include "framework/stats/StatManager.h"
#include "modules/character/IUnlockPresenter.h"

namespace Zentrova::Module::Character {

namespace {

using Framework::Events::EventNames;
using Framework::Saving::SaveManager;
using Framework::Stats::Stat;
using Framework::Stats::StatManager;

Framework::Events::GameEventManager& Bus() {
    return Framework::Events::GameEventManager::Instance();
}

// The save key is the prefix followed by the ID, so giving a character another ID loses its saved
// unlock.
std::string UnlockedKey(int id) {
    return std::string(CharacterManager::UnlockedKeyPrefix) + std::to_string(id);
}

// The scene's statistics, without creating a manager on demand.
Stat* FindStat(std::string_view name) {
    StatManager* stats = Engine::FindService<StatManager>();
    return stats ? stats->GetStatFromName(name) : nullptr;
}

int StatInt(std::string_view name) {
    const Stat* s = FindStat(name);
    return s ? s->GetStatValue().GetInt() : 0;
}

}  // namespace

void CharacterManager::AwakeSingleton() {
    if (!CharacterSettings) Engine::Log::Error("CharacterManager: no character catalogue; nothing can be unlocked");
    SetDefaultUnlocks();
}

void CharacterManager::Start() {
    if (!CharacterSettings) return;
    // The price is rebuilt from the number of unlocked characters that are not defaults, however
    // they were obtained. With a start of 100, a step of 50 and three unlocked it is 250, or 200
    // if that is the maximum. It must be set before the check below, which compares the currency
    // with it.
    CharacterBuyCost = std::min(CharacterSettings->GetPrice("StartPrice") +
                                    GetUnlockedCount(false) * CharacterSettings->GetPrice("IncreasePrice"),
                                CharacterSettings->GetPrice("MaxPrice"));
    CheckUnlockableCharacters();
}

void CharacterManager::LogString(std::string_view text) const {
    if (LoggingEnabled) Engine::Log::Info(text);
}

void CharacterManager::SetDefaultUnlocks() {
    // Only an empty map is filled, so a later call cannot overwrite unlocks made since.
    if (!UnlockData.empty() || !CharacterSettings) return;
    for (const auto& c : CharacterSettings->Characters) {
        if (!c) continue;
        UnlockStatus status;
        // Any one of the three is enough. Unlocks that come from the default or UnlockAll setting
        // are not written to the save here.
        status.CharacterUnlocked = CharacterSettings->IsDefaultCharacter(*c) ||
                                   SaveManager::Load<bool>(UnlockedKey(c->ID)) || CharacterSettings->UnlockAll;
        UnlockData[c->ID] = status;
    }
}

CharacterManager::UnlockStatus* CharacterManager::Status(int id) {
    // A lookup with find leaves the map alone, where the index operator would add an entry for an
    // unknown ID.
    auto it = UnlockData.find(id);
    return it == UnlockData.end() ? nullptr : &it->second;
}

const CharacterManager::UnlockStatus* CharacterManager::Status(int id) const {
    auto it = UnlockData.find(id);
    return it == UnlockData.end() ? nullptr : &it->second;
}

bool CharacterManager::IsUnlocked(int id) const {
    // The setting overrides the map; otherwise an ID without an entry counts as locked.
    if (CharacterSettings && CharacterSettings->UnlockAll) return true;
    const UnlockStatus* s = Status(id);
    return s && s->CharacterUnlocked;
}

int CharacterManager::GetUnlockedCount(bool countDefault) const {
    if (!CharacterSettings) return 0;
    int n = 0;
    for (const auto& c : CharacterSettings->Characters)
        if (c && IsUnlocked(*c) && (countDefault || !CharacterSettings->IsDefaultCharacter(*c))) ++n;
    return n;
}

int CharacterManager::GetUnlockableTotal(bool countDefault) const {
    if (!CharacterSettings) return 0;
    const auto& all = CharacterSettings->Characters;
    int total = static_cast<int>(all.size());
    if (!countDefault)
        total -= static_cast<int>(std::count_if(
            all.begin(), all.end(), [&](const auto& c) { return c && CharacterSettings->IsDefaultCharacter(*c); }));
    return total;
}

bool CharacterManager::InMachine(int category, bool warn) const {
    // The range test guards the index below, so it has to come first.
    if (category < 0 || category >= CategoryCount()) {
        if (warn)
            Engine::Log::Warning("Characters: there is no category " + std::to_string(category) +
                                 " (the catalogue has " + std::to_string(CategoryCount()) + ")");
        return false;
    }
    return CharacterSettings->Categories[static_cast<size_t>(category)].IncludeInUnlockingMachine;
}

// Counts the whole category, with unlocked, default and statistic characters included;
// GetEligibleUnlocksForCategory counts just those a draw can still give.
int CharacterManager::GetTotalUnlocksForCategory(int categoryID) const {
    if (!InMachine(categoryID, true)) return 0;
    return static_cast<int>(std::count_if(CharacterSettings->Characters.begin(), CharacterSettings->Characters.end(),
                                          [&](const auto& c) { return c && c->CategoryInt == categoryID; }));
}

// The characters a draw may give: still locked, not tied to a statistic and not a default. Whether
// the category takes part in the machine is not tested here, so callers that care must ask
// InMachine.
std::vector<std::shared_ptr<const CharacterItem>> CharacterManager::Pool(int category) const {
    std::vector<std::shared_ptr<const CharacterItem>> pool;
    if (!CharacterSettings || category < 0 || category >= CategoryCount()) return pool;
    for (const auto& c : CharacterSettings->Characters)
        if (c && c->CategoryInt == category && !IsUnlocked(*c) && !c->UnlockRequirement &&
            !CharacterSettings->IsDefaultCharacter(*c))
            pool.push_back(c);
    return pool;
}

int CharacterManager::GetEligibleUnlocksForCategory(int categoryID) const {
    if (!InMachine(categoryID, true)) return 0;
    return static_cast<int>(Pool(categoryID).size());
}

// The unlock count is the position in the fixed order, and entries whose category has nobody left
// are passed over. With the order 0, 0, 1 and one unlock so far, the search starts at the second
// entry and gives category 0, or category 1 once 0 is exhausted. Past the fixed entries the choice
// is random.
int CharacterManager::GetUnlockCategory(int unlockCount) const {
    const int categories = CategoryCount();
    if (categories == 0) return 0;
    const std::vector<int>& order = CharacterSettings->InitialFixedUnlockOrderInt;
    int fixed = CharacterSettings->InitialFixedUnlockOrderCount;
    if (fixed > static_cast<int>(order.size())) {
        Engine::Log::Warning("Characters: the fixed unlock order counts " + std::to_string(fixed) +
                             " entries but lists " + std::to_string(order.size()) + "; using those");
        fixed = static_cast<int>(order.size());
    }
    for (int n = std::max(unlockCount, 0); n < fixed; ++n) {
        const int c = order[static_cast<size_t>(n)];
        if (c < 0 || c >= categories) {
            Engine::Log::Warning("Characters: the fixed unlock order names category " + std::to_string(c) +
                                 ", which does not exist; skipped");
            continue;
        }
        if (GetEligibleUnlocksForCategory(c) > 0) return c;
    }
    // Uniform among the categories a draw can give from: redrawing at random until one
    // qualifies could give up and miss the last category that still has someone.
    std::vector<int> open;
    for (int c = 0; c < categories; ++c)
        if (InMachine(c, false) && !Pool(c).empty()) open.push_back(c);
    auto& random = Engine::Random::Global();
    if (!open.empty()) return open[static_cast<size_t>(random.Range(0, static_cast<int>(open.size())))];
    // With no open category an arbitrary one comes back, so the result does not promise that
    // anyone can be drawn; callers have to check.
    return random.Range(0, categories);
}

// The answer does not depend on chance, but asking may use up a number of the global random source
// through GetUnlockCategory.
bool CharacterManager::CanUnlockRandomCharacter() const {
    if (!CharacterSettings) return false;
    // The category choice above only lands on an empty category when every one is.
    return GetEligibleUnlocksForCategory(GetUnlockCategory(GetUnlockedCount(false))) > 0;
}

// The caller must have marked the character in UnlockData already, because the check counts from
// there. Listeners are told last and so find the save and the availability flags up to date.
void CharacterManager::Unlocked(const std::shared_ptr<const CharacterItem>& c, bool notice) {
    SaveManager::Save(true, UnlockedKey(c->ID));
    CheckUnlockableCharacters();
    Bus().Notify(EventNames::CharacterUnlocked, {Framework::Events::ObjectRef(c), notice});
}

std::shared_ptr<const CharacterItem> CharacterManager::UnlockRandomCharacter(int unlockCategory, bool spinWheel) {
    if (!CharacterSettings) return nullptr;
    // -1 leaves the category to the usual choice; any other value is taken as given, even for a
    // category outside the machine.
    int c = unlockCategory == -1 ? GetUnlockCategory(GetUnlockedCount(false)) : unlockCategory;
    // An index out of range only logs here; Pool then returns nothing and the call ends with
    // nullptr.
    if (c < 0 || c >= CategoryCount()) InMachine(c, true);  // the warning
    std::vector<std::shared_ptr<const CharacterItem>> pool = Pool(c);
    if (pool.empty()) {
        UnlockMessage = "No characters to unlock!";
        Engine::Log::Info(UnlockMessage);
        return nullptr;
    }
    std::shared_ptr<const CharacterItem> pick =
        pool[static_cast<size_t>(Engine::Random::Global().Range(0, static_cast<int>(pool.size())))];
    UnlockedCharacter = pick;
    // The presenter gets the character before it is marked as unlocked.
    if (spinWheel)
        if (IUnlockPresenter* presenter = Engine::FindService<IUnlockPresenter>()) presenter->PresentUnlock(pick);
    UnlockData[pick->ID].CharacterUnlocked = true;
    UnlockMessage =
        "Character unlocked!\n" + std::to_string(pick->ID) + " - " + pick->Name + " (" + pick->Category + ")";
    Engine::Log::Info(UnlockMessage);
    if (!UnlockEvent.empty()) Bus().Notify(UnlockEvent, {Framework::Events::ObjectRef(pick)});
    Unlocked(pick, false);
    return pick;
}

std::shared_ptr<const CharacterItem> CharacterManager::BuyRandomCharacter(bool spinWheel) {
    if (!CharacterSettings) return nullptr;
    // One draw decides both whether anything can be given and what is given.
    const int category = GetUnlockCategory(GetUnlockedCount(false));
    if (Pool(category).empty()) {
        Engine::Log::Warning("Could not unlock character; no characters to unlock!");
        return nullptr;
    }
    Stat* currency = FindStat("TotalCurrency");
    if (!currency) {
        Engine::Log::Warning("Could not unlock character; there is no statistic \"TotalCurrency\"");
        return nullptr;
    }
    const int price = CharacterBuyCost;
    // The balance is read before spending, since the messages below report what was available.
    const int before = currency->GetStatValue().GetInt();
    // Payment comes after the tests for a candidate and for the statistic, so nothing is charged
    // when there is nobody to give.
    if (!currency->TrySpendCurrency(price)) {
        Engine::Log::Info("Could not unlock character; player has too little currency: required " +
                          std::to_string(price) + ", available " + std::to_string(before));
        return nullptr;
    }
    Engine::Log::Info("Sufficient currency to buy character: required " + std::to_string(price) + ", available " +
                      std::to_string(before));
    Engine::Log::Info("Bought character; currency now available is " +
                      std::to_string(currency->GetStatValue().GetInt()));
    // The category is passed on so that the draw uses the one tested above instead of choosing
    // again.
    std::shared_ptr<const CharacterItem> got = UnlockRandomCharacter(category, spinWheel);
    RaiseBuyCost();
    Bus().Notify(EventNames::OnCharacterUnlock, {1});
    // The check inside Unlocked still used the old price, so it is repeated after the rise. With
    // 150 left, an old price of 100 would say another unlock is affordable, while a new price of
    // 200 says it is not.
    CheckUnlockableCharacters();
    return got;
}

bool CharacterManager::CanPresentUnlock() const {
    return Engine::FindService<IUnlockPresenter>() != nullptr;
}

bool CharacterManager::CanAffordRandomCharacter() const {
    const Stat* currency = FindStat("TotalCurrency");
    return CanUnlockRandomCharacter() && currency && currency->CanSpendCurrency(CharacterBuyCost);
}

void CharacterManager::RaiseBuyCost() {
    if (!CharacterSettings) return;
    CharacterBuyCost = std::min(CharacterBuyCost + CharacterSettings->GetPrice("IncreasePrice"),
                                CharacterSettings->GetPrice("MaxPrice"));
}

void CharacterManager::UnlockSpecific(int id, bool notice) {
    if (!CharacterSettings) return;
    std::shared_ptr<const CharacterItem> c = CharacterSettings->GetCharacterFromID(id);
    if (!c) {
        Engine::Log::Warning("UnlockSpecific: no character with id " + std::to_string(id) + "; nothing unlocked");
        return;
    }
    // The ID is known to exist by now, so no entry is made for an unknown one. Passing notice as
    // false also clears a mark left from an earlier unlock.
    UnlockStatus& s = UnlockData[id];
    s.CharacterUnlocked = true;
    s.NewUnlock = notice;
    s.NewUnlockNotice = notice;
    // Sent after the entry is set, so the count already includes this character.
    Bus().Notify(CharacterEvent::onCharacterProgress,
                 {GetUnlockedCount(true), static_cast<int>(CharacterSettings->Characters.size())});
    Unlocked(c, notice);
}

void CharacterManager::UnlockCharactersBasedOnUnlockRequirements() {
    if (!CharacterSettings) return;
    std::set<int> warned;
    // An unlock notifies listeners, which may raise a statistic another character waits for, so
    // the list is walked again until a pass unlocks nobody. Unlocked characters are skipped, which
    // lets the loop end.
    for (bool again = true; again;) {
        again = false;
        for (const auto& c : CharacterSettings->Characters) {
            if (!c || IsUnlocked(*c) || !c->UnlockRequirement || c->UnlockBuyPrice > 0) continue;
            if (SaveManager::Load<bool>(UnlockedKey(c->ID))) continue;
            const Stat* stat = FindStat(c->Statistic);
            if (!stat) {
                // A missing statistic reads 0, which would meet a requirement of 0.
                if (warned.insert(c->ID).second)
                    Engine::Log::Warning("Character " + c->Name + " needs the statistic \"" + c->Statistic +
                                         "\", which does not exist; it stays locked");
                continue;
            }
            if (stat->GetStatValue().GetInt() < c->Value) continue;
            UnlockSpecific(c->ID, true);
            Engine::Log::Info("Unlocked character: " + c->Name);
            again = true;
        }
    }
    // Carries how far the statistic lags behind the real count: 7 unlocked with a statistic of 5
    // sends 2. It is sent even when the difference is 0, and a missing statistic reads as 0.
    Bus().Notify(EventNames::OnCharacterUnlock, {GetUnlockedCount(true) - StatInt("CharactersUnlocked")});
}

// Keeps two saved flags in step: whether a draw is possible and affordable now, and whether nobody
// is left to draw. The result depends on the price, the balance and the unlocks, so it has to run
// again after a change to them.
void CharacterManager::CheckUnlockableCharacters() {
    if (CanUnlockRandomCharacter()) {
        const Stat* currency = FindStat("TotalCurrency");
        SaveManager::Save(currency && currency->GetStatValue().GetInt() >= CharacterBuyCost,
                          CharacterSaveKeys::IsCharacterUnlockAvailable.identifier);
        SaveManager::Save(false, CharacterSaveKeys::AllPurchasableCharactersUnlocked.identifier);
    } else {
        SaveManager::Save(false, CharacterSaveKeys::IsCharacterUnlockAvailable.identifier);
        SaveManager::Save(true, CharacterSaveKeys::AllPurchasableCharactersUnlocked.identifier);
    }
}

// Changes the entries in memory only: nothing is saved and no event is sent.
void CharacterManager::UnlockAll() {
    for (auto& [id, status] : UnlockData) status.CharacterUnlocked = true;
}

std::vector<std::shared_ptr<const CharacterItem>> CharacterManager::GetUnlockedCharacters() const {
    std::vector<std::shared_ptr<const CharacterItem>> out;
    if (!CharacterSettings) return out;
    for (const auto& c : CharacterSettings->Characters)
        if (c && IsUnlocked(*c)) out.push_back(c);
    return out;
}

// Each unlocked character is equally likely, defaults included; nullptr means there is none.
std::shared_ptr<const CharacterItem> CharacterManager::GetRandomUnlockedCharacter() const {
    auto all = GetUnlockedCharacters();
    if (all.empty()) return nullptr;
    return all[static_cast<size_t>(Engine::Random::Global().Range(0, static_cast<int>(all.size())))];
}

// The position counts from 0 within the category, in catalogue order: with IDs 4, 9 and 2 there,
// ID 2 gives 2. A character that is not found also gives 0, the same as the first one.
int CharacterManager::GetPositionInCatergory(int CharacterID, int categorieID) const {
    if (!CharacterSettings) return 0;
    int position = 0;
    for (const auto& c : CharacterSettings->Characters) {
        if (!c || c->CategoryInt != categorieID) continue;
        if (c->ID == CharacterID) return position;
        ++position;
    }
    return 0;
}

// Only the NewUnlock mark goes, which is what HasNewCharacters reads; NewUnlockNotice keeps its
// value.
void CharacterManager::ClearNewUnlocks() {
    for (auto& [id, status] : UnlockData) status.NewUnlock = false;
}

void CharacterManager::ClearNewUnlock(int id) {
    if (UnlockStatus* s = Status(id)) s->NewUnlock = false;
}

bool CharacterManager::HasNewCharacters() const {
    return std::any_of(UnlockData.begin(), UnlockData.end(), [](const auto& e) { return e.second.NewUnlock; });
}

// UnlockData is not touched, so the unlocks in memory remain as they are.
void CharacterManager::DeleteSaves() {
    SaveManager::DeleteAndStopSaving();
}

}  // namespace Zentrova::Module::Character
