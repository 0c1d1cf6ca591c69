/*
 * Checks the coin counter, the component that forwards currency amounts, and the price lookup,
 * each inside a small test world. The first two are driven through the global event bus, so
 * notifying an event name is what changes a count or fires callbacks. Prices come from a static
 * registry that is searched in registration order and answers 0 when nothing matches, which is why
 * the registry is cleared around each price test.
 */
#include <gtest/gtest.h>

#include "engine/core/ContentErrors.h"
#include "framework/events/GameEventManager.h"
#include "framework/inventory/CurrencyEventSubscriber.h"
#include "framework/inventory/CurrencyManager.h"
#include "framework/inventory/Price.h"
#include "framework/inventory/PriceManager.h"
#include "framework/stats/StatsTestSupport.h"

namespace InventoryTest {
namespace {

using StatsTest::StatsWorld;
using Zentrova::Framework::Events::GameEventManager;
using Zentrova::Framework::Inventory::Currency::CurrencyEventSubscriber;
using Zentrova::Framework::Inventory::Currency::CurrencyManager;
using Zentrova::Framework::Inventory::Price::Price;
using Zentrova::Framework::Inventory::Price::PriceItem;
using Zentrova::Framework::Inventory::Price::PriceManager;

TEST(CurrencyManagerTest, CountsPickUpsAndKeepsItsOwnSavedCount) {
    StatsWorld world;
    // Saved before the counter exists, because it has its starting value as soon as it is added.
    world.saves().SaveInt("SavedCurrency", 4);
    auto* manager = world.scene().CreateObject("Coins")->AddComponent<CurrencyManager>();
    EXPECT_EQ(manager->Currency(), 4);
    auto& bus = GameEventManager::Instance();
    bus.Notify("OnCurrencyPickup", {1});
    bus.Notify("OnCurrencyPickup", {25});
    // A pick-up adds one coin whatever its arguments say: 4 plus three pick-ups is 7, and the 25
    // above is not added.
    bus.Notify("OnCurrencyPickup");
    EXPECT_EQ(manager->Currency(), 7);
    manager->SubtractCurrency(10);
    EXPECT_EQ(manager->Currency(), -3);  // no bounds
    manager->AddCurrency(13);

    // A second counter in the scene is never registered and must not save over the first.
    auto* second = world.scene().CreateObject("More")->AddComponent<CurrencyManager>();
    // Starts at 0 and not at the saved value. If it saved as well, the 10 expected after the
    // restart (7 - 10 + 13) could be replaced by 0.
    EXPECT_EQ(second->Currency(), 0);
    world.Restart();
    EXPECT_EQ(world.saves().LoadInt("SavedCurrency"), 10);
}

// Both callbacks get the first argument and run in the order they were added, so 12 gives 12 and
// then -12. The second argument of the record is not passed on.
TEST(CurrencyEventSubscriberTest, HandsTheAmountToEveryCallbackUntilDestroyed) {
    StatsWorld world;
    auto* sub = world.scene().CreateObject("Sub")->AddComponent<CurrencyEventSubscriber>();
    sub->currencyEvent = "UpdateCurrency";
    std::vector<int> got;
    sub->onCurrencyEvent.push_back([&](int v) { got.push_back(v); });
    sub->onCurrencyEvent.push_back([&](int v) { got.push_back(-v); });
    world.Frame();
    GameEventManager::Instance().Notify("UpdateCurrency", {12, 492876847});
    EXPECT_EQ(got, (std::vector<int>{12, -12}));
    EXPECT_EQ(sub->currencyAmount, 12);

    world.scene().Destroy(&sub->gameObject());
    // The frame completes the destruction, after which the notify must add nothing to the two
    // values already received.
    world.Frame();
    GameEventManager::Instance().Notify("UpdateCurrency", {3});
    EXPECT_EQ(got.size(), 2u);
}

class PriceTest : public ::testing::Test {
protected:
    void SetUp() override { PriceManager::Clear(); }
    void TearDown() override { PriceManager::Clear(); }
    // Keeps the given order and any repeated id, so a list can name the same price twice.
    static std::shared_ptr<PriceItem> Item(std::string collection, std::vector<std::pair<std::string, int>> prices) {
        auto item = std::make_shared<PriceItem>();
        item->CollectionName = std::move(collection);
        for (auto& [id, price] : prices) item->PriceCollection.push_back({id, price});
        return item;
    }
    StatsWorld world;
};

TEST_F(PriceTest, LookupsTakeTheFirstRegisteredListThatNamesThePrice) {
    EXPECT_EQ(PriceManager::GetPrice("Revive", "RevivePrice"), 0);  // nothing registered yet
    auto* prices = world.scene().CreateObject("Prices");
    prices->AddComponent<Price>(Item("RevivePrice", {{"Other", 5}}));
    prices->AddComponent<Price>(Item("RevivePrice", {{"Revive", 40}, {"Revive", 99}}));
    prices->AddComponent<Price>(Item("RevivePrice", {{"Revive", 70}}));
    prices->AddComponent<Price>(Item("Skips", {{"Revive", 1}, {"SkipChallengePrice", 60}}));

    struct Case {
        const char* id;
        const char* collection;
        int expected;
    };
    // Three lists share the name "RevivePrice". The first lacks "Revive", so the search goes on to
    // the second and takes its 40, not the later 99 in the same list or the 70 in the third.
    const Case cases[] = {
        {"Revive", "RevivePrice", 40},
        {"Other", "RevivePrice", 5},
        {"SkipChallengePrice", "", 60},
        {"Revive", "", 40},
        {"Revive", "Skips", 1},
        {"Revive", "NoSuchList", 0},
        {"Nope", "", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(PriceManager::GetPrice(c.id, c.collection), c.expected) << c.id;
    // GetComponent gives the first Price of the object. A component looks in its own list only, so
    // "Revive" is 0 here although the registry knows it, and a Price without a list answers 0 too.
    Price* own = prices->GetComponent<Price>();
    EXPECT_EQ(own->GetPrice("Other"), 5);
    EXPECT_EQ(own->GetPrice("Revive"), 0);
    EXPECT_EQ(Price().GetPrice("Revive"), 0);
}

TEST_F(PriceTest, AuthoredListsHoldEveryPriceTheGameAsksFor) {
    Engine::ContentErrors errors;
    // Loading alone registers nothing, so each list is added by hand, without a Price component.
    for (const auto& item : PriceItem::LoadAll(errors)) PriceManager::AddPriceItem(item);
    EXPECT_TRUE(errors.empty()) << errors.Text();
    // A missing price reads as 0, so asking for more than 0 also proves that the entry exists.
    EXPECT_GT(PriceManager::GetPrice("Revive", "RevivePrice"), 0);
    for (const char* id :
         {"SkipChallengePrice", "SkipChallengePriceIncrease", "StartPrice", "IncreasePrice", "MaxPrice"})
        EXPECT_GT(PriceManager::GetPrice(id), 0) << id;
    EXPECT_LE(PriceManager::GetPrice("StartPrice"), PriceManager::GetPrice("MaxPrice"));
}

}  // namespace
}  // namespace InventoryTest
