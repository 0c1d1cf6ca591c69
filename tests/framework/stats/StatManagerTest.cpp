/*
 * Follows statistics through a manager's life: registration by name, feeding from the event bus,
 * saving, and loading after a restart. StatsWorld supplies the store, the clock and the manager.
 * The restart tests share one pattern: set the clock, add a manager, send events, restart, then
 * add newly made statistics with the same names. Stored values find their statistic again through
 * keys made of its name and a suffix, such as TotalCurrencyValue. The event bus is a single shared
 * instance, so subscriptions have to go when the manager goes.
 */
#include "framework/stats/StatManager.h"

#include <gtest/gtest.h>

#include <chrono>

#include "StatsTestSupport.h"
#include "engine/core/Log.h"
#include "framework/utility/TimeUtility.h"

namespace StatsTest {
namespace {

using namespace std::chrono;
using Events::GameEventManager;
using Zentrova::Framework::Utility::TimeUtils::TimeUtility;

// Builds noon of a calendar day in local time and converts it to the system clock's time. Daily
// resets go by the calendar day, and noon leaves room to move several hours either way without
// leaving that day.
system_clock::time_point LocalNoon(int y, unsigned m, unsigned d) {
    const local_days date{year{y} / month{m} / day{d}};
    return TimeUtility::FromLocal(floor<microseconds>(date + hours{12}));
}

// Makes new objects on each call. After a restart a test needs fresh ones, so that any value they
// show comes from the store and not from memory. The last two listen to the same event, so one
// score feeds both.
std::vector<std::shared_ptr<Stat>> CoinsAndRuns() {
    return {MakeStat("TotalCurrency", "UpdateCurrency", StatType::Total),
            MakeStat("TotalRuns", "UpdateRuns", StatType::Total),
            MakeStat("AverageTopScore", "UpdateScore", StatType::AverageTop, StatValueType::Float),
            MakeStat("AverageScore", "UpdateScore", StatType::Average, StatValueType::Float)};
}

TEST(StatManagerTest, BuildsTheRegistryAndFeedsRewardsThroughTheStatisticsOwnEvent) {
    StatsWorld world;
    auto stats = CoinsAndRuns();
    stats.push_back(MakeStat("TopScore", "UpdateScore", StatType::Top));
    StatManager* manager = world.AddManager(stats);
    ASSERT_EQ(manager->stats.size(), 5u);
    EXPECT_EQ(manager->GetStatValue("TotalCurrency"), StatValue(0));
    EXPECT_EQ(manager->GetStatValue("AverageScore"), StatValue(0.0f));

    auto& bus = GameEventManager::Instance();
    bus.Notify("UpdateCurrency", {75, Stat::RewardCode});
    // The reward event carries the statistic's name, not the name of its input event, and ends in
    // the same total: 75 + 20 + 6 = 101.
    bus.Notify("RewardTotalCurrency", {20, Stat::RewardCode});
    bus.Notify("UpdateCurrency", {6});
    EXPECT_EQ(manager->GetStatValue("TotalCurrency"), StatValue(101));
    // Only Total and Current statistics listen for rewards.
    EXPECT_EQ(bus.GetEvent("RewardTopScore"), nullptr);
    EXPECT_NE(bus.GetEvent("RewardTotalRuns"), nullptr);
}

TEST(StatManagerTest, UnknownNamesAndBadAssetsAreLoggedAndSkipped) {
    StatsWorld world;
    Engine::LogCapture log;
    auto first = MakeStat("TotalRuns", "UpdateRuns", StatType::Total);
    auto second = MakeStat("TotalRuns", "UpdateOther", StatType::Total);
    StatManager* manager = world.AddManager({first, second});
    EXPECT_TRUE(log.Contains("Duplicate stat name TotalRuns found!"));
    // The first statistic registered under a name keeps it; the later one is skipped.
    EXPECT_EQ(manager->GetStatFromName("TotalRuns"), first.get());

    log.Clear();
    // An unknown name gives 0, the same as a statistic that stands at 0. GetStatFromName returns
    // null and can tell the two apart.
    EXPECT_EQ(manager->GetStatValue("Nope"), StatValue(0));
    EXPECT_EQ(manager->GetStatFromName("Nope"), nullptr);
    // Lookups that find nothing are silent until LoggingEnabled is set.
    EXPECT_FALSE(log.Contains("Nope"));
    manager->LoggingEnabled = true;
    EXPECT_EQ(manager->GetStatFromName("Nope"), nullptr);
    EXPECT_TRUE(log.Contains("Could not find stat with name Nope!"));

    world.Restart();
    log.Clear();
    // Missing data still gives a usable manager, with an empty registry and a line in the log.
    StatManager* empty = world.AddManager(std::shared_ptr<StatsData>());
    EXPECT_TRUE(empty->stats.empty());
    EXPECT_TRUE(log.Contains("No StatsData assigned to StatManager!"));
}

TEST(StatManagerTest, ValuesListsCountsAndDatesSurviveARestart) {
    StatsWorld world;
    // The clock is set before the manager is added, since the daily statistic is dated by it.
    world.SetNow(LocalNoon(2024, 3, 5));
    auto daily = MakeStat("RunsToday", "UpdateRuns", StatType::Total, StatValueType::Int, StatResetPeriod::Daily);
    auto stats = CoinsAndRuns();
    stats.push_back(daily);
    world.AddManager(stats);
    auto& bus = GameEventManager::Instance();
    bus.Notify("UpdateCurrency", {42});
    bus.Notify("UpdateRuns", {1});
    for (int s : {10, 20, 60}) bus.Notify("UpdateScore", {s});

    world.Restart();  // the manager saves as it goes
    // Three hours after noon is still the same calendar day, so the daily count must not start
    // again.
    world.SetNow(LocalNoon(2024, 3, 5) + hours{3});
    auto reloaded = CoinsAndRuns();
    reloaded.push_back(
        MakeStat("RunsToday", "UpdateRuns", StatType::Total, StatValueType::Int, StatResetPeriod::Daily));
    StatManager* manager = world.AddManager(reloaded);
    EXPECT_EQ(manager->GetStatValue("TotalCurrency"), StatValue(42));
    EXPECT_EQ(manager->GetStatValue("TotalRuns"), StatValue(1));
    EXPECT_EQ(manager->GetStatValue("RunsToday"), StatValue(1));  // same day: kept
    // (10 + 20 + 60) / 3 = 30, with the count of 3 stored beside it.
    EXPECT_EQ(manager->GetStatValue("AverageScore"), StatValue(30.0f));
    EXPECT_EQ(manager->GetStatFromName("AverageScore")->averageCount, StatValue(3));
    EXPECT_EQ(manager->GetStatFromName("AverageTopScore")->values,
              (std::vector<StatValue>{StatValue(10.0f), StatValue(20.0f), StatValue(60.0f)}));
    ASSERT_TRUE(manager->GetStatFromName("RunsToday")->statDate);
    // The average keeps counting from where it was.
    bus.Notify("UpdateScore", {70});
    // The new average needs the stored count: (30 * 3 + 70) / 4 = 40. If only the value had been
    // loaded and the count had started at 0, the result would be 70.
    EXPECT_EQ(manager->GetStatValue("AverageScore"), StatValue(40.0f));
}

TEST(StatManagerTest, AnEmptyListLeavesTheStoredOneAndDeleteStatKeepsTheTypeKeys) {
    StatsWorld world;
    StatManager* manager = world.AddManager(CoinsAndRuns());
    GameEventManager::Instance().Notify("UpdateScore", {8});
    manager->SaveAllStats(false);
    Stat* top = manager->GetStatFromName("AverageTopScore");
    top->values.clear();
    manager->SaveAllStats(false);
    // Saving an empty list does not overwrite the stored one, so clearing the list in memory is
    // not enough to remove it from the store.
    EXPECT_EQ(world.saves().LoadFloatArray("AverageTopScoreValues"), std::vector<float>{8.0f});

    // DeleteStat does remove the stored list, together with its type key. The type keys of the
    // value and of the count stay behind.
    manager->DeleteStat(*top);
    for (const char* gone : {"Values", "ValuesType", "Value", "AverageCount", "Date"})
        EXPECT_FALSE(world.saves().Exists(std::string("AverageTopScore") + gone)) << gone;
    EXPECT_TRUE(world.saves().Exists("AverageTopScoreValueType"));
    EXPECT_TRUE(world.saves().Exists("AverageTopScoreAverageCountType"));
}

// One stored session: savedOn is the clock while the inputs arrive, and reset tells whether they
// must be gone when loaded on the test's fixed day.
struct DailyCase {
    const char* name;
    system_clock::time_point savedOn;
    bool reset;
};

TEST(StatManagerTest, ADailyStatisticStartsAgainOnAnotherCalendarDay) {
    const auto today = LocalNoon(2024, 1, 10);
    // Eleven hours before noon is one in the morning of the same day, while 24 hours before is the
    // previous day although less than two dates apart. The last case has the same day and month,
    // so a comparison that leaves out the year would wrongly keep the value.
    const DailyCase cases[] = {
        {"earlier today", today - hours{11}, false},
        {"yesterday", today - hours{24}, true},
        {"a year ago on the same day of the year", LocalNoon(2023, 1, 10), true},
    };
    // Called once for each start, so no statistic object is carried from one session to the next.
    auto makeStats = [] {
        return std::vector<std::shared_ptr<Stat>>{
            MakeStat("Best", "UpdateScore", StatType::Top, StatValueType::Float, StatResetPeriod::Daily),
            MakeStat("TopTen", "UpdateTopTen", StatType::AverageTop, StatValueType::Float, StatResetPeriod::Daily)};
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatsWorld world;
        world.SetNow(c.savedOn);
        world.AddManager(makeStats());
        GameEventManager::Instance().Notify("UpdateScore", {12.5f});
        GameEventManager::Instance().Notify("UpdateTopTen", {12.5f});

        world.Restart();
        world.SetNow(today);
        StatManager* manager = world.AddManager(makeStats());
        Stat* best = manager->GetStatFromName("Best");
        if (!c.reset) {
            EXPECT_EQ(best->value, StatValue(12.5f));
            EXPECT_EQ(manager->GetStatFromName("TopTen")->values.size(), 1u);
            continue;
        }
        // Zero of the statistic's own type, so float inputs still count.
        EXPECT_EQ(best->value, StatValue(0.0f));
        EXPECT_TRUE(manager->GetStatFromName("TopTen")->values.empty());
        // Only Best gets a new input. TopTen stays empty, which the second restart below depends
        // on.
        GameEventManager::Instance().Notify("UpdateScore", {3.5f});
        EXPECT_EQ(best->value, StatValue(3.5f));

        // Yesterday's list must not come back at the next start of the same day.
        world.Restart();
        manager = world.AddManager(makeStats());
        // Saving skips an empty list, so the old 12.5 would still be in the store and load again
        // if the reset cleared only the list in memory.
        EXPECT_TRUE(manager->GetStatFromName("TopTen")->values.empty());
        // The input that came after the reset belongs to the current day and is kept.
        EXPECT_EQ(manager->GetStatValue("Best"), StatValue(3.5f));
    }
}

TEST(StatManagerTest, LoadingAgainDoesNotFeedAStatisticTwice) {
    StatsWorld world;
    StatManager* manager = world.AddManager(CoinsAndRuns());
    // Adding the manager has already loaded the statistics once. If this call subscribed them
    // again, the single input below would count as 2.
    manager->LoadAllStats();
    GameEventManager::Instance().Notify("UpdateRuns", {1});
    EXPECT_EQ(manager->GetStatValue("TotalRuns"), StatValue(1));
}

TEST(StatManagerTest, SavesWhenDestroyedAndTakesItsSubscriptionsAlong) {
    StatsWorld world;
    world.AddManager(CoinsAndRuns());
    GameEventManager::Instance().Notify("UpdateCurrency", {30});
    // Nothing was saved explicitly in this test; the values read below were written by the manager
    // itself.
    world.Restart();
    EXPECT_EQ(world.saves().LoadInt("TotalCurrencyValue"), 30);
    EXPECT_EQ(world.saves().LoadInt("TotalCurrencyValueType"), 1);

    // Nothing is fed after the manager is gone (its statistics are not left subscribed).
    const auto* entry = GameEventManager::Instance().GetEvent("UpdateCurrency");
    // The bus may keep an event's entry after its last subscriber has left, so a missing entry and
    // an empty one are both accepted.
    EXPECT_TRUE(entry == nullptr || entry->NotifyEvent().empty());
}

}  // namespace
}  // namespace StatsTest
