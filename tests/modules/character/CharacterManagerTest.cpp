/*
 * Checks how characters are priced, drawn, unlocked by statistics, granted as rewards and brought
 * back after a relaunch. The tests build a small catalogue from specs, launch a world on it, act
 * through the manager, and then compare the manager's answers with the saves, the statistics, the
 * log or the events heard. Ids follow the order of the specs starting at 1, so the first spec, the
 * default character, is 1 and the expected ids can be read off the lists. The world has to exist
 * before the manager is asked anything, and a relaunch shows what was really stored as opposed to
 * merely held in memory.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "framework/rewards/Reward.h"
#include "modules/character/CharacterProgress.h"
#include "modules/character/CharacterRewardType.h"
#include "modules/character/CharacterTestSupport.h"
#include "modules/character/IUnlockPresenter.h"

namespace CharacterTest {
namespace {

using Zentrova::Framework::Rewards::Reward;
using S = Spec;

// A random catalogue of four categories: the default, then per category two drawable
// characters, one with a statistic requirement and one with a price.
std::shared_ptr<CharacterSettings> FourCategories() {
    // The default takes id 1, so category 0 adds ids 2 to 5 and category 1 starts at 6. Reordering
    // the specs would shift the ids that the price test writes into the saves.
    std::vector<Spec> specs{{0, S::Default}};
    for (int c = 0; c < 4; ++c) {
        specs.push_back({c, S::Random});
        specs.push_back({c, S::Random});
        specs.push_back({c, S::Required, "TotalRuns", 5});
        specs.push_back({c, S::Priced, "", 0, 250});
    }
    return Catalogue(4, specs);
}

TEST(CharacterPrice, CoinUnlockPriceGrowsWithNonDefaultUnlocksUpToItsCap) {
    struct Case {
        // Base 100 plus 50 per unlock: 3 unlocks give 100 + 3 * 50 = 250 and 4 give exactly the
        // cap of 300. With 5 the sum would be 350, so that row is the one that shows the cap
        // holding.
        int unlockedAtLaunch, price;
    } cases[] = {{0, 100}, {3, 250}, {4, 300}, {5, 300}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.unlockedAtLaunch);
        auto catalogue = FourCategories();
        catalogue->PriceItem = Prices(100, 50, 300);
        CharacterWorld world(catalogue);
        // The unlocks are written straight into the saves, starting at 2 because the default must
        // not raise the price. The running manager does not take part in this; the relaunch below
        // is what makes them count.
        for (int id = 2; id < 2 + k.unlockedAtLaunch; ++id)
            world.saves().SaveBool("CharacterUnlocked" + std::to_string(id), true);
        world.Relaunch();
        world.Frame();
        EXPECT_EQ(world.manager->GetUnlockedCount(false), k.unlockedAtLaunch);
        EXPECT_EQ(world.manager->CharacterBuyCost, k.price);
    }
}

TEST(CharacterDraw, FixedOrderFirstThenOnlyCategoriesThatCanGive) {
    // Fixed order (2, 0) with category 2 exhausted: the first draw comes from category 0.
    auto catalogue = Catalogue(3, {{0, S::Default}, {0, S::Random}, {1, S::Random}, {2, S::Required, "TotalRuns", 9}});
    catalogue->InitialFixedUnlockOrderInt = {2, 0};
    catalogue->InitialFixedUnlockOrderCount = 2;
    CharacterWorld world(catalogue);
    // Asking for a category does not use it up: the draw that follows still finds 2, the one
    // drawable character of category 0.
    EXPECT_EQ(world.manager->GetUnlockCategory(0), 0);
    // A category of -1 leaves the choice to the manager, which is how the fixed order comes into
    // play; false asks for no presentation.
    auto first = world.manager->UnlockRandomCharacter(-1, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->ID, 2);
    // Past the fixed order only category 1 can give: every draw lands there.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(world.manager->GetUnlockCategory(1), 1);
    EXPECT_EQ(world.manager->UnlockRandomCharacter(-1, false)->ID, 3);
    // Nothing left: no category, nothing unlocked, the message says so.
    EXPECT_FALSE(world.manager->CanUnlockRandomCharacter());
    // Character 4 is still locked here, but it waits for its statistic, so the draw counts the
    // catalogue as empty and answers null instead of falling back to it.
    EXPECT_EQ(world.manager->UnlockRandomCharacter(-1, false), nullptr);
    EXPECT_EQ(world.manager->UnlockMessage, "No characters to unlock!");
}

TEST(CharacterDraw, BrokenFixedOrdersAndCategoriesAreSkippedWithAWarning) {
    auto catalogue = Catalogue(2, {{0, S::Default}, {1, S::Random}});
    // Two faults in one order: the count promises 3 entries where 1 is listed, and that entry
    // names category 7 of a catalogue that has 0 and 1. The draw must neither read past the list
    // nor stop, and ends at category 1, which holds the one drawable character.
    catalogue->InitialFixedUnlockOrderInt = {7};
    catalogue->InitialFixedUnlockOrderCount = 3;  // longer than its list
    CharacterWorld world(catalogue);
    // Capturing starts after the launch, so the messages checked below come from the calls made in
    // this test.
    Engine::LogCapture log;
    EXPECT_EQ(world.manager->GetUnlockCategory(0), 1);
    EXPECT_TRUE(log.Contains("counts 3 entries but lists 1"));
    EXPECT_TRUE(log.Contains("names category 7, which does not exist"));
    log.Clear();
    EXPECT_EQ(world.manager->GetTotalUnlocksForCategory(5), 0);
    EXPECT_EQ(world.manager->GetEligibleUnlocksForCategory(-1), 0);
    EXPECT_EQ(world.manager->UnlockRandomCharacter(9, false), nullptr);
    // One warning for each of the three calls above, with categories 5, -1 and 9. The -1 that
    // means "any category" to a draw is an unknown category to the eligible count.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 3);
    // Category ids start at 0, so 2 is the first one past the end of a catalogue of two.
    EXPECT_EQ(world.catalogue()->GetCategoryFromID(2), nullptr);
}

TEST(CharacterDraw, RequiredDefaultAndUnlockedCharactersAreNeverDrawn) {
    // A fixed seed keeps the run repeatable; the expectations do not depend on it, since the drawn
    // ids are compared as a set.
    Engine::Random::Global().Seed(7);
    auto catalogue = Catalogue(
        2, {{0, S::Default}, {1, S::Required, "TotalRuns", 3}, {1, S::Random}, {1, S::Priced, "", 0, 40}}, {0});
    CharacterWorld world(catalogue);
    // The eligible count is the draw's own pool: the required character is locked but
    // not drawable, the priced one is.
    EXPECT_EQ(world.manager->GetEligibleUnlocksForCategory(1), 2);
    EXPECT_EQ(world.manager->GetEligibleUnlocksForCategory(0), 0);  // outside the machine
    EXPECT_EQ(world.manager->GetTotalUnlocksForCategory(1), 3);
    std::set<int> drawn;
    // Two draws from a pool of two must give both ids. A repeated character would leave the set
    // with one element and fail the comparison.
    for (int i = 0; i < 2; ++i) drawn.insert(world.manager->UnlockRandomCharacter(1, false)->ID);
    EXPECT_EQ(drawn, (std::set<int>{3, 4}));
    EXPECT_EQ(world.manager->UnlockRandomCharacter(1, false), nullptr);
    EXPECT_FALSE(world.manager->IsUnlocked(2));
    // A random unlock is stored, announces itself and carries no notice.
    EXPECT_TRUE(world.StoredUnlocked(3));
    EXPECT_FALSE(world.manager->Status(3)->NewUnlockNotice);
    EXPECT_FALSE(world.manager->HasNewCharacters());
}

TEST(CharacterDraw, AnUnlockAskedToBeShownGoesToThePresenter) {
    // A presenter that is never busy and runs the follow-up at once, so no unlock has to wait for
    // a screen to close. It is declared before the world and the plug, and therefore outlives
    // both.
    struct Overlay : Zentrova::Module::Character::IUnlockPresenter {
        std::vector<int> shown;
        void PresentUnlock(const std::shared_ptr<const CharacterItem>& c) override { shown.push_back(c->ID); }
        bool IsPresenting() const override { return false; }
        void WhenClosed(std::function<void()> then) override { then(); }
    } overlay;
    CharacterWorld world(Catalogue(1, {{0, S::Default}, {0, S::Random}, {0, S::Random}}));
    EXPECT_FALSE(world.manager->CanPresentUnlock());
    EXPECT_TRUE(world.manager->UnlockRandomCharacter(0, true));  // nobody to show it to
    // From here on the scene's services offer the overlay. The unlock before this line went
    // through without it and used up one of the two random characters, which leaves exactly one to
    // be shown.
    Engine::ServicePlug<Zentrova::Module::Character::IUnlockPresenter> plug(world.scene().services(), &overlay);
    EXPECT_TRUE(world.manager->CanPresentUnlock());
    auto shown = world.manager->UnlockRandomCharacter(0, true);
    ASSERT_TRUE(shown);
    EXPECT_EQ(overlay.shown, std::vector<int>{shown->ID});
    EXPECT_EQ(world.manager->UnlockRandomCharacter(0, true), nullptr);
    // The failed draw presents nothing, so the count stays at the one character shown before.
    EXPECT_EQ(overlay.shown.size(), 1u);
}

TEST(CharacterStatistics, UnlockRulesOfTheRequirementPass) {
    // 2 needs UnlockedNow >= 2, which only 3's unlock brings: the passes repeat, so its
    // place before 3 does not matter. 4 has a price and never unlocks by its statistic;
    // 5 names a statistic that does not exist and stays locked although it asks for 0.
    auto catalogue = Catalogue(1, {{0, S::Default},
                                   {0, S::Required, "UnlockedNow", 2},
                                   {0, S::Required, "TotalRuns", 2},
                                   {0, S::RequiredAndPriced, "TotalRuns", 1, 300},
                                   {0, S::Required, "NoSuchStatistic", 0}});
    CharacterWorld world(catalogue);
    auto* log = world.AddLog({"OnCharacterUnlock", "Character"});
    // With one run, 3 is still short of its 2 and 2 sees only the default unlocked. The
    // requirement of 4 is met already, which makes its price the reason it stays locked.
    world.SetStat("TotalRuns", 1);
    Engine::LogCapture capture;
    world.manager->UnlockCharactersBasedOnUnlockRequirements();
    EXPECT_EQ(world.manager->GetUnlockedCount(true), 1);
    // The second run unlocks 3, which brings the unlocked count to 2 and so meets the requirement
    // of 2 within the same call.
    world.SetStat("TotalRuns", 2);
    world.manager->UnlockCharactersBasedOnUnlockRequirements();
    EXPECT_TRUE(world.manager->IsUnlocked(2));
    EXPECT_TRUE(world.manager->IsUnlocked(3));
    EXPECT_FALSE(world.manager->IsUnlocked(4));
    EXPECT_FALSE(world.manager->IsUnlocked(5));
    EXPECT_TRUE(capture.Contains("needs the statistic \"NoSuchStatistic\", which does not exist"));
    EXPECT_TRUE(capture.Contains("Unlocked character: Character2"));
    // Statistic unlocks come with a notice; the count statistic catches up each time.
    EXPECT_TRUE(world.manager->Status(2)->NewUnlockNotice);
    EXPECT_TRUE(world.manager->HasNewCharacters());
    EXPECT_TRUE(world.StoredUnlocked(2));
    EXPECT_EQ(log->Count("Character"), 2);
    ASSERT_EQ(log->Count("OnCharacterUnlock"), 2);
    EXPECT_EQ(log->entries.back().args[0].AsInt(), 3 - 1);  // 3 unlocked, 1 counted after the first call
    // The 1 that stood after the first call plus the 2 announced by the second.
    EXPECT_EQ(world.stats->GetStatValue("CharactersUnlocked").GetInt(), 3);
}

TEST(CharacterTotals, UnlockableTotalLeavesOutEveryDefaultAndProgressFollows) {
    struct Case {
        int defaults, expected;
    } cases[] = {{1, 11}, {2, 10}};
    for (const Case& k : cases) {
        std::vector<Spec> specs;
        for (int i = 0; i < 12; ++i) specs.push_back({0, i < k.defaults ? S::Default : S::Random});
        CharacterWorld world(Catalogue(1, specs));
        EXPECT_EQ(world.manager->GetUnlockableTotal(false), k.expected);
        EXPECT_EQ(world.manager->GetUnlockableTotal(true), 12);
        // Character 12 is the last spec and random in both cases, so this adds exactly one unlock
        // that is not a default.
        world.manager->UnlockSpecific(12, false);
        // The component is added after the unlock and still reports it, so its numbers do not
        // depend on having heard the event.
        auto* progress = world.manager->gameObject().AddComponent<Zentrova::Module::Character::CharacterProgress>();
        const auto fraction = progress->GetProgress();
        // Defaults are left out of both halves of the fraction: with two defaults, three
        // characters are unlocked, yet the progress reads 1 of 10.
        EXPECT_EQ(fraction.Divident, 1);
        EXPECT_EQ(fraction.Divisor, k.expected);
        EXPECT_EQ(progress->GetName(), "Character");
    }
}

TEST(CharacterSpecific, UnknownIdsAreSkippedAndNothingIsStored) {
    CharacterWorld world(Catalogue(1, {{0, S::Default}, {0, S::Random}}));
    Engine::LogCapture log;
    world.manager->UnlockSpecific(42, true);
    EXPECT_TRUE(log.Contains("no character with id 42"));
    EXPECT_FALSE(world.saves().Exists("CharacterUnlocked42"));
    EXPECT_EQ(world.manager->GetUnlockedCount(true), 1);
    EXPECT_EQ(world.catalogue()->GetCharacterFromID(42), nullptr);
    // Ids 1 and 2 are taken, so the next free one is 3; asking for 42 did not move it.
    EXPECT_EQ(world.catalogue()->GetFreshID(), 3);
}

TEST(CharacterRewards, CharacterRewardTableOfLists) {
    // Registration makes the kinds findable by name, so it has to come before the lookup and the
    // grant. Both reward tests do it themselves and can run alone.
    Zentrova::Module::Character::RegisterCharacterRewardKinds();
    struct Case {
        const char* name;
        std::vector<int> list;
        bool ordered;
        std::set<int> mayUnlock;  // one of these, and only one
    } cases[] = {
        {"ordered (4, 7, 9) with 4 unlocked", {4, 7, 9}, true, {7}},
        {"unordered (4, 7, 9) with 4 unlocked", {4, 7, 9}, false, {7, 9}},
        {"an id the catalogue lacks is skipped", {99, 9}, true, {9}},
        {"all unlocked", {4}, true, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<Spec> specs(10, Spec{0, S::Random});
        specs[0].kind = S::Default;
        CharacterWorld world(Catalogue(1, specs));
        // Unlocked in advance so that the lists beginning with 4 have an entry to pass over: the
        // ordered one must go on to 7, while the unordered one may pick 7 or 9.
        world.manager->UnlockSpecific(4, false);
        Reward reward;
        reward.name = "Test";
        reward.rewardType.rewardType = "Character";
        reward.intListValue = k.list;
        reward.isOrdered = k.ordered;
        const std::vector<int32_t> authored = reward.intListValue;
        EXPECT_EQ(reward.rewardType.RewardTypeString(), "Character");
        auto kind = Zentrova::Framework::Rewards::RewardType::GetRewardTypeFromName("Character");
        ASSERT_TRUE(kind);
        // The reward counts as available exactly when some listed character can still be unlocked;
        // the last row, with nothing but 4, has none.
        EXPECT_EQ(kind->IsRewardAvailable(reward), !k.mayUnlock.empty());
        const int before = world.manager->GetUnlockedCount(true);
        reward.GrantReward();
        EXPECT_EQ(reward.intListValue, authored);  // the authored list is not shuffled
        EXPECT_EQ(world.manager->GetUnlockedCount(true), before + (k.mayUnlock.empty() ? 0 : 1));
        // The total above rises by one and one of the permitted ids is unlocked; together these
        // prove that the grant unlocked a listed character and no other.
        int given = 0;
        for (int id : k.mayUnlock)
            if (world.manager->IsUnlocked(id)) {
                ++given;
                EXPECT_TRUE(world.manager->Status(id)->NewUnlockNotice);
            }
        EXPECT_EQ(given, k.mayUnlock.empty() ? 0 : 1);
    }
}

TEST(CharacterRewards, CategoryRewardDrawsFromItsCategoryWhileItCanGive) {
    Zentrova::Module::Character::RegisterCharacterRewardKinds();
    CharacterWorld world(Catalogue(2, {{0, S::Default}, {1, S::Random}}));
    Reward reward;
    reward.name = "Test";
    reward.rewardType.rewardType = "CharacterCategory";
    // The category names come from the catalogue, one for each category, so the world must be
    // running and the kind must be set before this call.
    reward.rewardType.SetFlags();
    // For this kind the integer is the category to draw from, here the one holding character 2.
    // Once 2 is unlocked the category is empty and the reward stops being available.
    reward.intValue = 1;
    EXPECT_EQ(reward.rewardType.enumString, (std::vector<std::string>{"Category0", "Category1"}));
    auto kind = Zentrova::Framework::Rewards::RewardType::GetRewardTypeFromName("CharacterCategory");
    EXPECT_TRUE(kind->IsRewardAvailable(reward));
    reward.GrantReward();
    EXPECT_TRUE(world.manager->IsUnlocked(2));
    EXPECT_FALSE(kind->IsRewardAvailable(reward));
}

TEST(CharacterCoins, ARandomUnlockForCoinsSpendsOnlyWhenItGivesSomeone) {
    // Only category 1 can give, and only once: a second purchase finds nobody and
    // must leave the balance alone (the answer and the draw are one draw).
    auto catalogue = Catalogue(3, {{0, S::Default}, {1, S::Random}, {2, S::Required, "TotalRuns", 9}});
    catalogue->PriceItem = Prices(250, 100, 400);
    CharacterWorld world(catalogue);
    world.Frame();
    auto* log = world.AddLog({"OnCharacterUnlock"});
    EXPECT_EQ(world.manager->CharacterBuyCost, 250);
    // The steps share one world and build on each other. 200 is below the price of 250; 300 pays
    // it and leaves 50; 1000 would cover the raised price of 350, but nobody is left to draw.
    struct Step {
        int balance;
        bool unlocks;
        int after;
    } steps[] = {{200, false, 200}, {300, true, 50}, {1000, false, 1000}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.balance);
        // Tops the balance up by the difference, so each step starts from its own amount whatever
        // the previous one left.
        world.GiveCoins(s.balance - world.Coins());
        // At 1000 coins the answer is still no: affording a random character also requires that
        // one can be drawn.
        EXPECT_EQ(world.manager->CanAffordRandomCharacter(), s.unlocks);
        auto got = world.manager->BuyRandomCharacter(false);
        EXPECT_EQ(got != nullptr, s.unlocks);
        EXPECT_EQ(world.Coins(), s.after);
    }
    EXPECT_TRUE(world.manager->IsUnlocked(2));
    EXPECT_EQ(world.manager->CharacterBuyCost, 350);  // raised after the purchase
    EXPECT_EQ(log->Count("OnCharacterUnlock"), 1);
    // Nothing left to draw: the keys for other readers say so.
    EXPECT_EQ(world.saves().LoadBool("CharacterModule__allPurchasableCharactersUnlocked"), true);
    EXPECT_EQ(world.saves().LoadBool("CharacterModule__isCharacterUnlockAvailable"), false);
}

TEST(CharacterCatalogue, StoredUnlocksComeBackAtLaunchAndUnlockAllCountsEveryone) {
    auto catalogue = Catalogue(1, {{0, S::Default}, {0, S::Random}, {0, S::Random}});
    CharacterWorld world(catalogue);
    world.manager->UnlockRandomCharacter(0, false);
    // The draw may give 2 or 3, so the id is kept to be checked after the relaunch.
    const int first = world.manager->UnlockedCharacter->ID;
    world.Relaunch();
    EXPECT_TRUE(world.manager->IsUnlocked(first));
    EXPECT_EQ(world.manager->GetUnlockedCount(false), 1);
    // Positions count from 0, so the third character of the category is at 2.
    EXPECT_EQ(world.manager->GetPositionInCatergory(3, 0), 2);
    // Character 3 is not in category 1, and the answer is 0, the same as for a first place. A
    // caller cannot tell the two apart by this value.
    EXPECT_EQ(world.manager->GetPositionInCatergory(3, 1), 0);
    world.manager->UnlockAll();
    EXPECT_EQ(world.manager->GetUnlockedCount(true), 3);
    world.Relaunch();  // not stored
    // The default and the one drawn character, whose unlock was stored; the third was unlocked in
    // memory alone and is locked again.
    EXPECT_EQ(world.manager->GetUnlockedCount(true), 2);
}

}  // namespace
}  // namespace CharacterTest
