// Statistics loaded from a store someone edited: kept inputs that are not numbers,
// counts at the top of the range.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "StatsTestSupport.h"
#include "engine/core/Log.h"

namespace StatsTest {
namespace {

using Events::GameEventManager;

TEST(HostileStatsTest, AStoredListOfTextsIsDroppedAndTheValueStillLoads) {
    StatsWorld world;
    const std::vector<std::string> texts{"a", "b"};
    // The stored state has to be in place before the manager is added, because that is when it is
    // loaded. Each value has a companion key ending in Type that tells its kind: here 5 goes with
    // the texts, 2 with the float and 1 with the count.
    world.saves().SaveInt("AverageTopScoreValuesType", 5);
    world.saves().SaveTextArray("AverageTopScoreValues", texts);
    world.saves().SaveInt("AverageTopScoreValueType", 2);
    world.saves().SaveFloat("AverageTopScoreValue", 42.0f);
    world.saves().SaveInt("AverageTopScoreAverageCountType", 1);
    world.saves().SaveInt("AverageTopScoreAverageCount", 3);

    // Opened before the manager exists so that messages written during loading are caught.
    Engine::LogCapture log;
    StatManager* manager =
        world.AddManager({MakeStat("AverageTopScore", "UpdateScore", StatType::AverageTop, StatValueType::Float)});
    Stat* stat = manager->GetStatFromName("AverageTopScore");
    ASSERT_NE(stat, nullptr);
    // Unusable stored data is reported, but not at error level.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    EXPECT_TRUE(log.Contains("Stored list of stat AverageTopScore holds values that are not numbers; dropped"));
    // The list is dropped on its own; the value and the count stored beside it are still taken
    // over.
    EXPECT_EQ(stat->GetStatValue(), StatValue(42.0f));
    EXPECT_EQ(stat->GetStatAVG(), StatValue(3));
    // The statistic goes on from its inputs.
    GameEventManager::Instance().Notify("UpdateScore", {10});
    // The list holds just the new input, and the value is worked out from that list, so the loaded
    // 42 does not enter the new average.
    EXPECT_EQ(stat->GetStatValues().size(), 1u);
    EXPECT_EQ(stat->GetStatValue(), StatValue(10.0f));
}

TEST(HostileStatsTest, AValueOfAKindTheStatisticCannotUseStartsFromItsDefault) {
    StatsWorld world;
    // The type key and the value agree with each other here; what does not fit is a bool in a
    // statistic that counts in integers.
    world.saves().SaveInt("TotalCurrencyValueType", 4);
    world.saves().SaveBool("TotalCurrencyValue", true);
    world.saves().SaveInt("AverageScoreAverageCountType", 5);
    world.saves().SaveText("AverageScoreAverageCount", "many");
    Engine::LogCapture log;
    StatManager* manager =
        world.AddManager({MakeStat("TotalCurrency", "UpdateCurrency", StatType::Total),
                          MakeStat("AverageScore", "UpdateScore", StatType::Average, StatValueType::Float)});
    EXPECT_TRUE(log.Contains("Stored TotalCurrencyValue holds a Bool value, not Int; using the default"));
    EXPECT_TRUE(log.Contains("Stored AverageScoreAverageCount holds a String value, not Int; using the default"));
    auto& bus = GameEventManager::Instance();
    bus.Notify("UpdateCurrency", {75, Stat::RewardCode});
    bus.Notify("UpdateScore", {6});
    bus.Notify("UpdateScore", {8});
    // Starting from 0, the reward gives 75. Had the stored true been read as 1, the total would be
    // 76.
    EXPECT_EQ(manager->GetStatValue("TotalCurrency"), StatValue(75));
    EXPECT_TRUE(manager->GetStatFromName("TotalCurrency")->TrySpendCurrency(25));
    EXPECT_EQ(manager->GetStatValue("TotalCurrency"), StatValue(50));
    // The unusable count falls back to 0, so this is the plain mean of the two inputs: (6 + 8) / 2
    // = 7.
    EXPECT_EQ(manager->GetStatValue("AverageScore"), StatValue(7.0f));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

TEST(HostileStatsTest, CountsAndTotalsAtTheTopOfTheRangeStayThere) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    StatsWorld world;
    world.saves().SaveInt("AverageScoreAverageCountType", 1);
    // One more input would push this count past the largest int32_t, where signed overflow is
    // undefined behaviour.
    world.saves().SaveInt("AverageScoreAverageCount", kMax);
    world.saves().SaveInt("AverageScoreValueType", 2);
    world.saves().SaveFloat("AverageScoreValue", 8.0f);
    world.saves().SaveInt("TotalCurrencyValueType", 1);
    world.saves().SaveInt("TotalCurrencyValue", kMax - 5);
    StatManager* manager =
        world.AddManager({MakeStat("AverageScore", "UpdateScore", StatType::Average, StatValueType::Float),
                          MakeStat("TotalCurrency", "UpdateCurrency", StatType::Total)});
    auto& bus = GameEventManager::Instance();
    // The input equals the stored average, so the result must stay 8 whatever weight the huge
    // count gives it.
    bus.Notify("UpdateScore", {8});
    bus.Notify("UpdateCurrency", {75, Stat::RewardCode});
    EXPECT_EQ(manager->GetStatFromName("AverageScore")->GetStatAVG(), StatValue(kMax));
    EXPECT_EQ(manager->GetStatValue("AverageScore"), StatValue(8.0f));
    // kMax - 5 + 75 would pass the limit by 70. The total stops at kMax and the surplus is
    // forgotten: spending 100 afterwards leaves kMax - 100 and not kMax - 30.
    EXPECT_EQ(manager->GetStatValue("TotalCurrency"), StatValue(kMax));
    // Spending from the top comes down by exactly the price.
    EXPECT_TRUE(manager->GetStatFromName("TotalCurrency")->TrySpendCurrency(100));
    EXPECT_EQ(manager->GetStatValue("TotalCurrency"), StatValue(kMax - 100));
}

}  // namespace
}  // namespace StatsTest
