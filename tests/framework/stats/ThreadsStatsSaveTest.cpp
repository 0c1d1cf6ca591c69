#include <gtest/gtest.h>

#include <string>

#include "StatsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"

// Run under ThreadSanitizer (the tsan preset selects suites named Threads*): the
// delayed save writes from a worker while the main thread goes on.
namespace StatsTest {
namespace {

using Events::GameEventManager;

std::vector<std::shared_ptr<Stat>> SomeStats() {
    std::vector<std::shared_ptr<Stat>> out{
        MakeStat("TotalCurrency", "UpdateCurrency", StatType::Total),
        MakeStat("TopTen", "UpdateScore", StatType::AverageTop, StatValueType::Float),
        MakeStat("Today", "UpdateScore", StatType::Top, StatValueType::Int, StatResetPeriod::Daily)};
    for (int i = 0; i < 20; ++i) out.push_back(MakeStat("Filler" + std::to_string(i), "UpdateFiller", StatType::Total));
    return out;
}

TEST(ThreadsStatsSaveTest, TheDelayedSaveWritesTheValuesOfTheMomentTheDelayRanOut) {
    StatsWorld world;
    StatManager* manager = world.AddManager(SomeStats());
    auto& bus = GameEventManager::Instance();
    bus.Notify("UpdateCurrency", {10});
    manager->SaveAllStatsAsyncDelay(0.5f);
    world.Frame(0.25);
    bus.Notify("UpdateCurrency", {5});  // before the delay ran out: in the copy
    EXPECT_EQ(manager->SavesHandedOff(), 0);
    world.Frame(0.3);
    ASSERT_EQ(manager->SavesHandedOff(), 1);
    // Changes after the hand-off race the worker; they must not reach its copy.
    for (int i = 0; i < 200; ++i) {
        bus.Notify("UpdateCurrency", {1});
        bus.Notify("UpdateScore", {i});
        world.saves().SaveInt("MainThreadKey", i);
        Engine::Storage::Current().Settings().SetInt("MainThreadSetting", i);
    }
    manager->WaitForSaves();
    EXPECT_EQ(world.saves().LoadInt("TotalCurrencyValue"), 15);
    EXPECT_FALSE(world.saves().Exists("TopTenValues"));
    EXPECT_EQ(world.saves().LoadInt("MainThreadKey"), 199);
    EXPECT_EQ(manager->GetStatValue("TotalCurrency"), StatValue(215));

    // The worker's completion reaches the main thread at the end of a frame.
    world.Frame();
    EXPECT_EQ(manager->SavesWritten(), 1);
}

TEST(ThreadsStatsSaveTest, OverlappingSavesLandInTheOrderTheyWereHandedOver) {
    StatsWorld world;
    StatManager* manager = world.AddManager(SomeStats());
    auto& bus = GameEventManager::Instance();
    for (int i = 1; i <= 30; ++i) {
        bus.Notify("UpdateCurrency", {1});
        bus.Notify("UpdateFiller", {i});
        manager->SaveAllStatsAsync();
    }
    manager->WaitForSaves();
    EXPECT_EQ(world.saves().LoadInt("TotalCurrencyValue"), 30);
    EXPECT_EQ(world.saves().LoadInt("Filler19Value"), 30 * 31 / 2);
    world.Frame();
    EXPECT_EQ(manager->SavesWritten(), 30);
}

TEST(ThreadsStatsSaveTest, ShutdownWaitsForASaveUnderWayAndThenSavesTheLatestValues) {
    StatsWorld world;
    Engine::LogCapture log;
    StatManager* manager = world.AddManager(SomeStats());
    manager->LoggingEnabled = true;
    auto& bus = GameEventManager::Instance();
    bus.Notify("UpdateCurrency", {7});
    manager->SaveAllStatsAsync();
    bus.Notify("UpdateCurrency", {3});
    world.Restart();  // destroys the manager at once, with the worker possibly mid-write
    EXPECT_EQ(world.saves().LoadInt("TotalCurrencyValue"), 10);
    EXPECT_TRUE(log.Contains("Saving stat TotalCurrency with value 7"));   // the worker's copy
    EXPECT_TRUE(log.Contains("Saving stat TotalCurrency with value 10"));  // the save on the way out
    // A completion posted for a manager that is gone is dropped quietly.
    world.Frame();
}

// Memory over many runs stays flat only if a save that is done holds on to nothing:
// not its snapshot, not its callbacks, not the saves before it.
TEST(ThreadsStatsSaveTest, AFinishedSaveKeepsNothingOfItsJob) {
    using Zentrova::Framework::Stats::StatSaveWorker;
    StatsWorld world;
    StatSaveWorker worker;
    std::vector<std::weak_ptr<int>> held;
    for (int i = 1; i <= 3; ++i) {
        auto inNote = std::make_shared<int>(i);
        auto inDone = std::make_shared<int>(i);
        held.push_back(inNote);
        held.push_back(inDone);
        StatSaveWorker::Entry e;
        e.statName = "Kept";
        e.value = StatValue(i);
        worker.Enqueue(
            {e}, [inNote](const StatSaveWorker::Entry&) {}, [inDone] {});
    }
    worker.Wait();
    for (size_t i = 0; i < held.size(); ++i) EXPECT_TRUE(held[i].expired()) << "callback " << i;
    EXPECT_EQ(world.saves().LoadInt("KeptValue"), 3);
}

}  // namespace
}  // namespace StatsTest
