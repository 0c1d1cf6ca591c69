/*
 * Builds small character catalogues in code and a scene to run them in, for the character tests to
 * share. Catalogue turns a list of Spec entries into settings, and CharacterWorld builds
 * statistics, a manager and a selection around those settings. A relaunch rebuilds these three on
 * the same store and catalogue, so what a test sees afterwards comes from saved data.
 */
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "framework/inventory/PriceItem.h"
#include "framework/stats/StatsTestSupport.h"
#include "modules/character/CharacterManager.h"
#include "modules/character/CharacterSelection.h"
#include "modules/character/CharacterSettings.h"

namespace CharacterTest {

using Zentrova::Module::Character::CharacterCategory;
using Zentrova::Module::Character::CharacterItem;
using Zentrova::Module::Character::CharacterManager;
using Zentrova::Module::Character::CharacterSelection;
using Zentrova::Module::Character::CharacterSettings;

// One character of a small catalogue written in code.
struct Spec {
    enum Kind { Default, Random, Required, Priced, RequiredAndPriced };
    // Statistic, value and price may be left out for kinds that do not need them; a price on a
    // kind without one is dropped by Catalogue.
    Spec(int category, Kind kind, std::string statistic = "", int value = 0, int price = 0)
        : category(category), kind(kind), statistic(std::move(statistic)), value(value), price(price) {}
    // Zero-based index among the categories Catalogue creates; it is not checked against their
    // number.
    int category;
    Kind kind;
    std::string statistic;
    int value;
    int price;
};

// Ids are 1, 2, 3, ... in the order given; every category takes part in random draws
// unless listed in `outsideMachine`.
inline std::shared_ptr<CharacterSettings> Catalogue(int categories, const std::vector<Spec>& specs,
                                                    std::vector<int> outsideMachine = {}) {
    auto s = std::make_shared<CharacterSettings>();
    for (int c = 0; c < categories; ++c) {
        CharacterCategory cat;
        cat.Name = "Category" + std::to_string(c);
        // Not finding the index in the list is what puts the category into the draws, so the
        // default empty list includes them all.
        cat.IncludeInUnlockingMachine =
            std::find(outsideMachine.begin(), outsideMachine.end(), c) == outsideMachine.end();
        s->Categories.push_back(cat);
    }
    int id = 1;
    for (const Spec& spec : specs) {
        auto c = std::make_shared<CharacterItem>();
        // Numbering starts at 1, so the character with id n sits at index n - 1;
        // CharacterWorld::Character relies on that.
        c->ID = id++;
        c->Name = "Character" + std::to_string(c->ID);
        c->CategoryInt = spec.category;
        c->Model = "Player";
        c->UnlockRequirement = spec.kind == Spec::Required || spec.kind == Spec::RequiredAndPriced;
        c->Statistic = spec.statistic;
        c->Value = spec.value;
        c->UnlockBuy = spec.kind == Spec::Priced || spec.kind == Spec::RequiredAndPriced;
        c->UnlockBuyPrice = c->UnlockBuy ? spec.price : 0;
        s->Characters.push_back(c);
        // The default list shares the same object with the full list, so comparing pointers works
        // whichever list one came from.
        if (spec.kind == Spec::Default) s->DefaultCharacters.push_back(c);
    }
    // Linking waits until the categories and both character lists are filled.
    s->LinkCharacters();
    return s;
}

inline std::shared_ptr<Zentrova::Framework::Inventory::Price::PriceItem> Prices(int start, int increase, int max) {
    auto p = std::make_shared<Zentrova::Framework::Inventory::Price::PriceItem>();
    p->CollectionName = "CharacterPrice";
    p->PriceCollection = {{"StartPrice", start}, {"IncreasePrice", increase}, {"MaxPrice", max}};
    return p;
}

// A scene on its own store with the statistics the catalogue reads (coins, the count
// of unlocked characters, runs, and one fed by the progress event "Character"), a
// character manager and the selection. Restart() is a relaunch on the same store.
class CharacterWorld : public StatsTest::StatsWorld {
public:
    explicit CharacterWorld(std::shared_ptr<CharacterSettings> catalogue) : catalogue_(std::move(catalogue)) {
        Build();
    }
    // Replaces stats, manager and selection, so tests must reach them through the world again
    // instead of keeping old pointers. Character pointers stay comparable, because the catalogue
    // is carried over.
    void Relaunch() {
        Restart();
        Build();
    }

    // Coins given as a reward, as the statistics count them.
    void GiveCoins(int amount) {
        StatsTest::Events::GameEventManager::Instance().Notify("UpdateCurrency", {amount, StatsTest::Stat::RewardCode});
    }
    int Coins() { return stats->GetStatValue("TotalCurrency").GetInt(); }
    // Sets the value directly, without sending the event that normally feeds the statistic.
    void SetStat(const std::string& name, int value) {
        stats->GetStatFromName(name)->SetStatValue(StatsTest::StatValue(value));
    }
    // Takes an id from 1 up to the catalogue's size; the index is not checked.
    std::shared_ptr<const CharacterItem> Character(int id) const { return catalogue_->Characters[id - 1]; }
    // Reads the store and not the manager, so it shows what has been saved; a missing key counts
    // as locked.
    bool StoredUnlocked(int id) { return saves().LoadBool("CharacterUnlocked" + std::to_string(id)).value_or(false); }

    std::shared_ptr<CharacterSettings> catalogue() const { return catalogue_; }

    // Not owned here; Build points them at the new objects on each launch.
    StatsTest::StatManager* stats = nullptr;
    CharacterManager* manager = nullptr;
    CharacterSelection* selection = nullptr;

private:
    void Build() {
        using StatsTest::MakeStat;
        using StatsTest::StatType;
        // The statistics come first so they are in place when the manager and selection are
        // created. The second name in each entry is the event that feeds it, such as
        // UpdateCurrency, which GiveCoins sends.
        stats = AddManager({MakeStat("TotalCurrency", "UpdateCurrency", StatType::Total),
                            MakeStat("CharactersUnlocked", "OnCharacterUnlock", StatType::Total),
                            MakeStat("TotalRuns", "UpdateRuns", StatType::Total),
                            MakeStat("UnlockedNow", "Character", StatType::Current)});
        Engine::GameObject* o = scene().CreateObject("CharacterManager");
        manager = o->AddComponent<CharacterManager>(catalogue_);
        // Added after the manager and to the same object, so the manager already exists at this
        // point.
        selection = o->AddComponent<CharacterSelection>();
    }
    std::shared_ptr<CharacterSettings> catalogue_;
};

}  // namespace CharacterTest
