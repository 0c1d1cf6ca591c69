#include <gtest/gtest.h>

#include "ChallengeTestSupport.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "framework/events/EventNames.h"
#include "modules/challenge/ChallengeTexts.h"
#include "modules/challenge/EmptyChallengeModel.h"

namespace ChallengeTest {
namespace {

using Keys = Ch::ChallengeManager::ChallengeSavingKeys;
using Zentrova::Framework::Events::EventNames;

Entry Rows(std::vector<glm::vec3> rows) {
    Entry e;
    e.rows = std::move(rows);
    return e;
}

// Where the chain stands: (index, iteration, number).
std::tuple<int, int, int> At(Ch::ChallengeManager& m) {
    Ch::IChallengeModel* model = m.GetCurrentChallenge();
    return {model->GetChallengeIndex(), model->GetChallengeIteration(), model->GetChallengeNumber()};
}

TEST(ChallengeRuntimeTest, AFirstLaunchStartsAtTheChainsFirstChallengeAndStoresIt) {
    ChallengeWorld world;
    auto* m = world.Launch(MakeSettings({Entry{}, Entry{}}));
    EXPECT_EQ(At(*m), std::make_tuple(0, 0, 1));
    EXPECT_EQ(world.model().GetProgress(), 0);
    EXPECT_EQ(world.Saved(Keys::ChallengeIndex), 0);
    EXPECT_EQ(world.Saved(Keys::ChallengeIteration), 0);
    EXPECT_EQ(world.Saved(Keys::ChallengeNumber), 1);
    EXPECT_EQ(world.Saved(Keys::ChallengeProgress), 0);
    EXPECT_FALSE(m->AllChallengesComplete());
}

// Entries of 1, 2 and 1 rows run (0,0), (1,0), (2,0), (1,1); completing the fourth
// stores the position after it and exhausts the chain, which a restart keeps.
TEST(ChallengeRuntimeTest, TheChainWalksRowByRowToItsEnd) {
    const auto settings = MakeSettings({Rows({{1, 0, 0}}), Rows({{1, 0, 0}, {2, 0, 0}}), Rows({{1, 0, 0}})});
    ChallengeWorld world;
    auto* m = world.Launch(settings);
    EXPECT_EQ(m->GetChallengeTotal(), 4);
    const std::tuple<int, int, int> expected[] = {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {1, 1, 4}};
    for (const auto& at : expected) {
        EXPECT_EQ(At(*m), at);
        world.Run({2});
    }
    EXPECT_TRUE(m->AllChallengesComplete());
    EXPECT_EQ(world.Saved(Keys::ChallengeIndex), 2);
    EXPECT_EQ(world.Saved(Keys::ChallengeIteration), 1);
    EXPECT_EQ(world.Saved(Keys::ChallengeNumber), 5);
    EXPECT_EQ(world.log->Count("Challenge"), 4);
    EXPECT_EQ(world.log->entries.back().name, "Challenge");

    m = world.Restart(settings);
    EXPECT_TRUE(m->AllChallengesComplete());
    EXPECT_EQ(m->GetChallengeNumber(), 4);
    EXPECT_NE(dynamic_cast<Ch::EmptyChallengeModel*>(m->GetCurrentChallenge()), nullptr);
}

// Once exhausted, the chain hears nothing more: the last model's handlers are gone.
TEST(ChallengeRuntimeTest, AnExhaustedChainListensToNothing) {
    ChallengeWorld world;
    auto* m = world.Launch(MakeSettings({Entry{}}));
    world.Run({5});
    ASSERT_TRUE(m->AllChallengesComplete());
    const size_t before = world.log->entries.size();
    world.Run({5});
    world.Run({5});
    EXPECT_EQ(world.log->entries.size(), before);
    const auto* bus = Events::GameEventManager::Instance().GetEvent(kObjective);
    EXPECT_TRUE(!bus || bus->IsEmpty());
}

// A dynamic X comes from the statistic when the challenge is created and stays across
// restarts; the very first challenge of a fresh installation has nothing stored and is
// computed again at each launch until it is done.
TEST(ChallengeRuntimeTest, ADynamicTargetKeepsTheValueItWasCreatedWith) {
    Entry dynamic;
    dynamic.dynamic = "TopScore";
    dynamic.rows = {glm::vec3(2, 0, 0)};
    const auto settings = MakeSettings({dynamic, dynamic, dynamic});
    ChallengeWorld world;
    world.Launch(settings);
    world.Notify("UpdateScore", {10});
    EXPECT_EQ(world.model().GetTarget(), 0);  // created before any score
    world.Restart(settings);
    EXPECT_EQ(world.model().GetTarget(), 20);  // nothing stored yet: computed anew
    world.Run({20});
    EXPECT_EQ(world.model().GetTarget(), 20);  // the second, created with the best 10
    world.Notify("UpdateScore", {30});
    world.Restart(settings);
    EXPECT_EQ(world.model().GetChallengeNumber(), 2);
    EXPECT_EQ(world.model().GetTarget(), 20);  // still 10 x 2, not 30 x 2
}

struct SkipCase {
    const char* name;
    int index;
    Entry entry;
    int offeredAfter;  // failed runs; 0: never within 8
};

// Thresholds: none below index 2; 3 failed runs for an ordinary challenge, 5 in a row,
// 4 for a multi-run one (first row Z > 0).
TEST(ChallengeRuntimeTest, ASkipIsOfferedAfterEnoughFailedRuns) {
    Entry ordinary;
    ordinary.rows = {glm::vec3(100, 0, 0)};
    ordinary.inOneRun = true;
    Entry inARow;
    inARow.rows = {glm::vec3(100, 0, 2)};
    inARow.inARow = true;
    Entry multiRun;
    multiRun.rows = {glm::vec3(100, 0, 2)};
    const SkipCase cases[] = {
        {"below the minimum index", 1, ordinary, 0},
        {"ordinary", 3, ordinary, 3},
        {"in a row", 3, inARow, 5},
        {"multi-run", 3, multiRun, 4},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Entry> chain(6, ordinary);
        chain[static_cast<size_t>(c.index)] = c.entry;
        ChallengeWorld world;
        auto* m = world.Launch(MakeSettings(chain));
        m->SkipToChallenge(c.index, 0);
        int offeredAfter = 0;
        for (int run = 1; run <= 8 && !offeredAfter; ++run) {
            world.Run({1});
            if (world.controller().SkipOffered()) offeredAfter = run;
        }
        EXPECT_EQ(offeredAfter, c.offeredAfter);
        EXPECT_EQ(world.Saved({Ch::ChallengeManager::kTryKey, {}}), offeredAfter ? offeredAfter : 8);
    }
}

Ch::ChallengeManager* LaunchAtSkippable(ChallengeWorld& world, const std::shared_ptr<Ch::ChallengeSettings>& s) {
    auto* m = world.Launch(s);
    m->SkipToChallenge(2, 0);
    for (int i = 0; i < 3; ++i) world.Run({0});
    return m;
}

// The first skip costs 50, the second 75, counted across a restart; a skipped challenge
// counts as done, pays no reward and the next one starts with no failed runs.
TEST(ChallengeRuntimeTest, SkipsAreBoughtAtARisingPrice) {
    Entry hard;
    hard.rows = {glm::vec3(100, 0, 0)};
    const auto settings = MakeSettings(std::vector<Entry>(6, hard));
    ChallengeWorld world;
    auto* m = LaunchAtSkippable(world, settings);
    world.SetCoins(200);
    ASSERT_TRUE(world.controller().SkipOffered());
    EXPECT_EQ(world.controller().GetChallengePrice(), 50);
    world.Notify(EventNames::OnHandleSkipEvent, {nullptr});
    EXPECT_EQ(world.controller().SkipTitle(), "Skip Challenge 2");
    EXPECT_EQ(world.controller().SkipMessage(), "50 coins");
    world.controller().HandleSkipEventAlert("Cancel");
    EXPECT_EQ(world.Coins(), 200);
    world.controller().HandleSkipEventAlert("Buy");
    EXPECT_EQ(world.Coins(), 150);
    EXPECT_EQ(At(*m), std::make_tuple(3, 0, 3));
    EXPECT_EQ(m->GetChallengeNumber(), 2);
    EXPECT_EQ(world.controller().ChallengeTries(), 0);
    EXPECT_EQ(world.log->Count("Challenge"), 0);
    EXPECT_EQ(world.log->Count("RewardTotalCurrency"), 0);
    // The balance is stored with the skip, not at the next run's end.
    EXPECT_EQ(world.saves().LoadInt("TotalCurrencyValue"), 150);

    m = world.Restart(settings);
    EXPECT_EQ(At(*m), std::make_tuple(3, 0, 3));
    EXPECT_EQ(m->skipCounter, 1);
    for (int i = 0; i < 3; ++i) world.Run({0});
    EXPECT_EQ(world.controller().GetChallengePrice(), 75);
    EXPECT_TRUE(world.controller().HandleSkipEventContinue());
    EXPECT_EQ(world.Coins(), 75);
}

// A skip pays only when one is on offer, once per offer, and only with the coins for it.
TEST(ChallengeRuntimeTest, ASkipPaysOnlyForWhatIsOffered) {
    Entry hard;
    hard.rows = {glm::vec3(100, 0, 0)};
    ChallengeWorld world;
    auto* m = world.Launch(MakeSettings(std::vector<Entry>(6, hard)));
    world.SetCoins(500);
    m->SkipToChallenge(2, 0);
    EXPECT_FALSE(world.controller().HandleSkipEventContinue());  // not offered yet
    EXPECT_EQ(world.Coins(), 500);
    for (int i = 0; i < 3; ++i) world.Run({0});
    world.controller().HandleSkipEventAlert("Buy");
    world.controller().HandleSkipEventAlert("Buy");  // the same question answered twice
    EXPECT_EQ(world.Coins(), 450);
    EXPECT_EQ(m->GetCurrentChallenge()->GetChallengeIndex(), 3);

    for (int i = 0; i < 3; ++i) world.Run({0});
    world.SetCoins(40);
    EXPECT_FALSE(world.controller().HandleSkipEventContinue());  // 75 cannot be paid
    EXPECT_EQ(world.Coins(), 40);
    EXPECT_TRUE(world.controller().SkipOffered());
}

// Skipping the last challenge ends the chain as completing it does, and a restart keeps
// it ended instead of bringing the paid-for challenge back.
TEST(ChallengeRuntimeTest, SkippingTheLastChallengeEndsTheChain) {
    Entry hard;
    hard.rows = {glm::vec3(100, 0, 0)};
    const auto settings = MakeSettings(std::vector<Entry>(3, hard));
    ChallengeWorld world;
    auto* m = world.Launch(settings);
    for (int number = 1; number <= 2; ++number) {
        world.Run({100});
        m->InvokeChallengeReward(number);
    }
    for (int i = 0; i < 3; ++i) world.Run({0});
    world.SetCoins(100);
    ASSERT_EQ(At(*m), std::make_tuple(2, 0, 3));
    ASSERT_TRUE(world.controller().HandleSkipEventContinue());
    EXPECT_TRUE(m->AllChallengesComplete());
    EXPECT_EQ(world.Saved(Keys::ChallengeNumber), 4);
    EXPECT_EQ(world.Saved(Keys::ChallengeIndex), 3);
    EXPECT_FALSE(world.controller().SkipOffered());
    world.Run({100});
    EXPECT_EQ(world.log->Count("OnChallengeCompleted"), 2);

    m = world.Restart(settings);
    EXPECT_TRUE(m->AllChallengesComplete());
    EXPECT_EQ(m->GetChallengeNumber(), 3);
    EXPECT_EQ(world.Coins(), 50);
}

// The reward is drawn when the challenge completes and stored with the next position;
// the completion screen grants it once; one never granted (the game quit first) is
// granted at the next launch, and the balance is stored at once.
TEST(ChallengeRuntimeTest, ARewardIsNeverLostNorGrantedTwice) {
    const auto settings = MakeSettings({Entry{}, Entry{}, Entry{}});
    ChallengeWorld world;
    auto* m = world.Launch(settings);
    world.SetCoins(0);
    world.Run({5});
    EXPECT_EQ(m->RewardAmount(1), 30);
    EXPECT_EQ(world.Saved(Keys::ChallengeRewardPendingAmount), 30);
    EXPECT_EQ(world.Coins(), 0);
    m->InvokeChallengeReward(2);  // not the one waiting
    EXPECT_EQ(world.Coins(), 0);
    m->InvokeChallengeReward(1);
    m->InvokeChallengeReward(1);
    EXPECT_EQ(world.Coins(), 30);
    EXPECT_EQ(world.log->Count("RewardTotalCurrency"), 1);
    EXPECT_EQ(world.saves().LoadInt("TotalCurrencyValue"), 30);
    EXPECT_EQ(world.Saved(Keys::ChallengeRewardPendingAmount), 0);
    EXPECT_TRUE(Events::GameEventManager::Instance().PeekFirst(EventNames::ChallengeRewardEarned).has_value());

    world.Run({5});  // the second completes; the game quits before its screen
    m = world.Restart(settings);
    EXPECT_EQ(world.Coins(), 60);
    EXPECT_EQ(world.Saved(Keys::ChallengeRewardPendingAmount), 0);
    EXPECT_EQ(At(*m), std::make_tuple(2, 0, 3));
    m = world.Restart(settings);
    EXPECT_EQ(world.Coins(), 60);
}

// Every model reads in its own words: the third challenge of a chain of 1, 2 and 1 rows
// shows the first entry's second row, not the entry at position number - 1.
TEST(ChallengeRuntimeTest, EachChallengeDescribesItselfInTheCurrentLanguage) {
    Engine::Localization& words = Engine::Localization::Main();
    words.SetText("T_A", "English", "Alpha {X}");
    words.SetText("T_A", "Chinese", "甲 {X}");
    words.SetText("T_B", "English", "Beta {X} of {Z}");
    Entry a = Rows({{3, 0, 0}});
    a.term = "T_A";
    Entry b = Rows({{4, 0, 0}, {6, 0, 2}});
    b.term = "T_B";
    Entry c = Rows({{5, 0, 0}});
    c.term = "T_C";  // no such term: the filled-in text
    c.text = "Gamma {X}";
    ChallengeWorld world;
    auto* m = world.Launch(MakeSettings({a, b, c}));
    std::vector<std::string> read;
    for (int i = 0; i < 4; ++i) {
        read.push_back(Ch::ChallengeTexts::Describe(*m->GetCurrentChallenge(), true));
        const int number = m->GetCurrentChallenge()->GetChallengeNumber();
        for (int run = 0; run < 3 && m->GetCurrentChallenge()->GetChallengeNumber() == number; ++run) world.Run({10});
    }
    EXPECT_EQ(read, (std::vector<std::string>{"Alpha 3", "Beta 4 of 0", "Gamma 5", "Beta 6 of 2"}));
    words.SetLanguage("Chinese");
    ChallengeWorld fresh;
    m = fresh.Launch(MakeSettings({a, b, c}));
    EXPECT_EQ(Ch::ChallengeTexts::Describe(*m->GetCurrentChallenge(), true), "甲 3");
    EXPECT_EQ(Ch::ChallengeTexts::Describe(*m->GetCurrentChallenge(), false), "Do 3 (0, 0)");
    words.SetLanguage("English");
    words.RemoveTerm("T_A");
    words.RemoveTerm("T_B");
}

// Stored positions below 0 would read before the list or walk up for ever: they read 0.
TEST(ChallengeRuntimeTest, AStoredPositionBelowZeroStartsAtTheFirst) {
    const auto settings = MakeSettings({Entry{}, Entry{}});
    ChallengeWorld world;
    world.Launch(settings);
    world.saves().SaveInt(Keys::ChallengeIndex.identifier, -5);
    world.saves().SaveInt(Keys::ChallengeIteration.identifier, INT_MIN);
    world.saves().SaveInt(Keys::ChallengeProgress.identifier, -3);
    Engine::LogCapture log;
    auto* m = world.Restart(settings);
    EXPECT_EQ(At(*m), std::make_tuple(0, 0, 1));
    EXPECT_EQ(world.model().GetProgress(), 0);
    EXPECT_TRUE(log.Contains("Challenge position -5, -2147483648 is below 0; using 0"));
    EXPECT_TRUE(log.Contains("Stored challenge progress -3 is below 0; using 0"));
    world.saves().SaveInt(Keys::ChallengeIteration.identifier, 99);
    m = world.Restart(settings);
    EXPECT_TRUE(m->AllChallengesComplete());
}

// The controller replaces the model while the old one is still judging its run; the old
// one must survive to the end of its own judgement (run under AddressSanitizer).
TEST(ChallengeRuntimeTest, TheChainMovesOnInsideTheOldModelsJudgement) {
    struct Step {
        const char* name;
        int entries;
        std::function<void(ChallengeWorld&)> duringCompletion;
    };
    const Step steps[] = {
        {"complete", 3, nullptr},
        {"complete, then skip the next", 4,
         [](ChallengeWorld& w) {
             w.SetCoins(500);
             EXPECT_TRUE(w.controller().HandleSkipEventContinue());
         }},
        {"complete the last (exhaust)", 1, nullptr},
        {"complete, then jump past the end", 3, [](ChallengeWorld& w) { w.manager->SkipToChallenge(99, 99); }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        auto settings = MakeSettings(std::vector<Entry>(static_cast<size_t>(s.entries), Entry{}));
        // Every challenge may be skipped at once.
        settings->MinimumChallengeNumber = 0;
        settings->OtherChallengeTries = 0;
        ChallengeWorld world;
        auto* m = world.Launch(settings);
        auto* probe = world.scene().CreateObject("Hook")->AddComponent<TorvellaTest::EventLog>();
        if (s.duringCompletion)
            Events::GameEventManager::Instance().Subscribe(
                EventNames::OnChallengeCompleted,
                Events::Handler::Named(probe, "move on",
                                       [&](const void*, const Events::GameEventArgs&) { s.duringCompletion(world); }));
        world.Run({5});
        EXPECT_GE(world.log->Count("OnChallengeCompleted"), 1);
        world.Run({5});  // the chain still works afterwards
        EXPECT_NE(m->GetCurrentChallenge(), nullptr);
    }
}

}  // namespace
}  // namespace ChallengeTest
