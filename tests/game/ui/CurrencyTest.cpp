#include <gtest/gtest.h>

#include <string>

#include "engine/core/Scene.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Text.h"
#include "framework/events/GameEventManager.h"
#include "framework/stats/StatManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/ui/CurrencyCounter.h"
#include "game/ui/CurrencyPanel.h"
#include "game/ui/CurrencyRewardText.h"
#include "support/GameHarness.h"

namespace {

using TorvellaTest::GameHarness;
using Zentrova::Torvella::Gameplay::GameplayLinks;
using Zentrova::Torvella::UI::CurrencyCounter;
using Zentrova::Torvella::UI::CurrencyPanel;
namespace Events = Zentrova::Framework::Events;

GameHarness::Setup Coins() {
    GameHarness::Setup setup;
    setup.cohort = "Currency";
    return setup;
}

std::string Shown(CurrencyCounter& c) {
    return c._text->text();
}

bool Pops(CurrencyCounter& c) {
    return c.Animation->IsPlaying();
}

int Balance() {
    return Zentrova::Framework::Stats::StatManager::Instance()->GetStatValue("TotalCurrency").GetInt();
}

// What the counter shows and when it pops.
TEST(CoinCounter, PickupsAddAtOnceAndPopOnlyWhenSomethingChangedAfterTheFirstSecond) {
    GameHarness game(Coins());
    game.Frame(3);
    CurrencyCounter& counter = *CurrencyCounter::Instance;
    auto& bus = Events::GameEventManager::Instance();
    // The first launch's coins, set without a pop.
    EXPECT_EQ(Balance(), 75);
    EXPECT_EQ(Shown(counter), "75");
    EXPECT_FALSE(Pops(counter));
    // In the first second no pickup pops.
    bus.Notify("OnCurrencyPickup", {3});
    EXPECT_EQ(Shown(counter), "78");
    EXPECT_FALSE(Pops(counter));
    game.Frame(60);
    // A pickup of 0 updates the number but does not pop.
    bus.Notify("OnCurrencyPickup", {0});
    EXPECT_EQ(Shown(counter), "78");
    EXPECT_FALSE(Pops(counter));
    bus.Notify("OnCurrencyPickup", {2});
    EXPECT_EQ(Shown(counter), "80");
    EXPECT_TRUE(Pops(counter));
    // The run's end sets it from the balance, which now holds the run's coins.
    game.Frame(30);
    bus.Notify("UpdateCurrency", {5});
    EXPECT_EQ(Shown(counter), std::to_string(Balance()));
    EXPECT_EQ(Balance(), 80);
}

// A purchase spends from the balance: the counter shows the new balance in the same frame.
TEST(CoinCounter, APurchaseShowsAtOnce) {
    GameHarness game(Coins());
    game.Frame(70);
    CurrencyCounter& counter = *CurrencyCounter::Instance;
    auto* balance = Zentrova::Framework::Stats::StatManager::Instance()->GetStatFromName("TotalCurrency");
    ASSERT_NE(balance, nullptr);
    ASSERT_TRUE(balance->TrySpendCurrency(30));
    EXPECT_EQ(Balance(), 45);
    EXPECT_EQ(Shown(counter), "45");
    EXPECT_TRUE(Pops(counter));
    // One it cannot pay changes nothing.
    EXPECT_FALSE(balance->TrySpendCurrency(100));
    EXPECT_EQ(Shown(counter), "45");
}

// With coins on, the menus show the balance and a finished level its reward; with coins
// off none of it is ever seen.
TEST(CoinPanel, ShowsOnTheMenusOnlyWhenCoinsAreOn) {
    for (bool coins : {true, false}) {
        SCOPED_TRACE(coins ? "coins on" : "coins off");
        GameHarness game(coins ? Coins() : GameHarness::Setup{});
        game.Frame(3);
        CurrencyPanel& panel = *CurrencyPanel::instance;
        Engine::GameObject* pill = panel._child.Get();
        ASSERT_NE(pill, nullptr);
        EXPECT_EQ(pill->activeInHierarchy(), coins);
        // A preset level's start hides it; a completed level's end shows it again.
        panel.Hide();
        game.Frame(40);
        EXPECT_FALSE(pill->activeInHierarchy());
        GameplayLinks::screens->ShowCurrencyPanel();
        EXPECT_EQ(pill->activeInHierarchy(), coins);
        // The reward label only with coins: the game manager asks for it only then.
        ::CurrencyRewardText* reward = ::CurrencyRewardText::Instance;
        ASSERT_NE(reward, nullptr);
        if (coins) {
            GameplayLinks::screens->ShowCurrencyReward(20);
            EXPECT_TRUE(reward->content->activeInHierarchy());
            EXPECT_EQ(reward->currencyReward->text(), "+20");
        }
        EXPECT_EQ(reward->content->activeSelf(), coins);
    }
}

}  // namespace
