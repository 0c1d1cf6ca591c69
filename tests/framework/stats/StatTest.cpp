/*
 * Checks how a single statistic reacts to its event: what each type does with an input, a reward
 * or the reset code, and which event it raises in turn. Statistics are registered through a
 * manager in a StatsWorld and then driven over the event bus, as this is where their subscriptions
 * come from. An event's first argument is the input and an optional second one marks it as a
 * reward or a reset. Tests set a starting value after adding the manager, because adding it loads
 * the statistic. Spending runs over the same event, so it follows the same rules as any other
 * input.
 */
#include "framework/stats/Stat.h"

#include <gtest/gtest.h>

#include "StatsTestSupport.h"
#include "engine/core/Log.h"
#include "framework/progress/ProgressManager.h"

namespace StatsTest {
namespace {

using Events::GameEventArgs;
using Events::GameEventManager;

constexpr int32_t kReward = Stat::RewardCode;
constexpr int32_t kReset = Stat::ResetCode;

void Notify(const std::string& event, const GameEventArgs& args) {
    GameEventManager::Instance().Notify(event, args);
}

// One row of the table below: the statistic to make, the value it starts from, the events sent in
// order and the value it must end with, including that value's type.
struct TypeCase {
    const char* name;
    StatType type;
    StatValueType variable;
    StatValue start;
    std::vector<GameEventArgs> inputs;
    StatValue expected;
};

TEST(StatTest, EachTypeAbsorbsItsInputs) {
    std::vector<GameEventArgs> oneToTwelve;
    for (int i = 1; i <= 12; ++i) oneToTwelve.push_back({i});
    // Total takes rewards, so 10 + 5 - 3 = 12, while Current leaves the -3 out and ends at 15. The
    // mean of 2, 4 and 9 is 5. Of the inputs 1 to 12 the ten highest are 3 to 12, which add up to
    // 75 and give 7.5. The reset code has an effect on Current alone; the other types tested with
    // it take the 1 that comes with it as a normal input.
    const TypeCase cases[] = {
        {"Total adds inputs and rewards", StatType::Total, StatValueType::Int, 10, {{5}, {-3, kReward}}, 12},
        {"Current adds inputs but not rewards", StatType::Current, StatValueType::Int, 10, {{5}, {-3, kReward}}, 15},
        {"Top keeps a higher value", StatType::Top, StatValueType::Int, 7, {{5}}, 7},
        {"Top takes a higher input", StatType::Top, StatValueType::Int, 7, {{5}, {9}}, 9},
        {"Top applies a reward", StatType::Top, StatValueType::Int, 7, {{9, kReward}}, 9},
        {"Average of 2, 4, 9", StatType::Average, StatValueType::Float, StatValue(0.0f), {{2}, {4}, {9}}, 5.0f},
        {"Average leaves rewards out",
         StatType::Average,
         StatValueType::Float,
         StatValue(0.0f),
         {{2}, {100, kReward}, {4}},
         3.0f},
        {"Average of float inputs", StatType::Average, StatValueType::Float, StatValue(0.0f), {{1.5f}, {2.5f}}, 2.0f},
        {"AverageTop keeps the ten highest", StatType::AverageTop, StatValueType::Float, StatValue(0.0f), oneToTwelve,
         7.5f},
        {"AverageTop leaves rewards out",
         StatType::AverageTop,
         StatValueType::Float,
         StatValue(0.0f),
         {{4}, {100, kReward}},
         4.0f},
        {"the reset code resets Current", StatType::Current, StatValueType::Int, 10, {{1, kReset}}, StatValue()},
        {"the reset code is an input for Total", StatType::Total, StatValueType::Int, 10, {{1, kReset}}, 11},
        {"the reset code is an input for Top", StatType::Top, StatValueType::Int, 0, {{1, kReset}}, 1},
        {"the reset code is an input for Average",
         StatType::Average,
         StatValueType::Float,
         StatValue(0.0f),
         {{1, kReset}},
         1.0f},
        // Adding values of two kinds gives nothing: the balance stays instead of reading 0.
        {"Total of ints ignores a float input", StatType::Total, StatValueType::Int, 10, {{2.5f}, {1}}, 11},
        // A float Top statistic stays float: further float inputs still compare with it.
        {"a float Top stays float", StatType::Top, StatValueType::Float, StatValue(1.5f), {{2.5f}, {3.25f}}, 3.25f},
        {"an int Top truncates nothing it takes", StatType::Top, StatValueType::Int, 0, {{3}, {12}, {8}}, 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StatsWorld world;
        auto stat = MakeStat("S", "UpdateS", c.type, c.variable);
        world.AddManager({stat});
        // Set after the manager has been added, so that loading cannot replace the starting value.
        stat->value = c.start;
        for (const auto& args : c.inputs) Notify("UpdateS", args);
        // The type is compared on its own so that an integer result cannot stand in for a float
        // one.
        EXPECT_EQ(stat->value.type, c.expected.type);
        // After a reset the value has no type, but it still reads as 0 when asked for an integer.
        if (c.expected.IsUndefined())
            EXPECT_EQ(stat->value.GetInt(), 0);
        else
            EXPECT_EQ(stat->value, c.expected);
    }
}

TEST(StatTest, AverageCountsItsInputsAndAverageTopKeepsItsListSorted) {
    StatsWorld world;
    auto average = MakeStat("Avg", "Update", StatType::Average, StatValueType::Float);
    auto top = MakeStat("Best", "Update", StatType::AverageTop, StatValueType::Float);
    world.AddManager({average, top});
    // The numbers 1 to 12 out of order, so a sorted list can only come from the statistic. Both
    // statistics listen to this one event.
    for (int v : {12, 2, 4, 9, 1, 5, 7, 11, 3, 8, 6, 10}) Notify("Update", {v});
    EXPECT_EQ(average->averageCount, StatValue(12));
    // All twelve inputs count here: 78 / 12 = 6.5.
    EXPECT_FLOAT_EQ(average->value.GetFloat(), 6.5f);
    std::vector<StatValue> expected;
    // 1 and 2 have been pushed out by higher inputs. The remaining ten are held as floats, lowest
    // first.
    for (int v = 3; v <= 12; ++v) expected.emplace_back(static_cast<float>(v));
    EXPECT_EQ(top->values, expected);
}

TEST(StatTest, AnAverageOfAnotherTypeIsNotComputed) {
    StatsWorld world;
    Engine::LogCapture log;
    auto stat = MakeStat("Avg", "Update", StatType::Average, StatValueType::Int);
    world.AddManager({stat});
    Notify("Update", {5});
    EXPECT_TRUE(log.Contains("Not handling average type that isn't float!"));
    EXPECT_EQ(stat->value, StatValue(0));
    // The input is still counted although no average is worked out, so the count and the value no
    // longer belong together in such a statistic.
    EXPECT_EQ(stat->averageCount, StatValue(1));
}

TEST(StatTest, EveryEventIsFollowedByTheUpdateEventWithItsArguments) {
    StatsWorld world;
    auto stat = MakeStat("S", "UpdateS", StatType::Total);
    world.AddManager({stat});
    // The follow-up event is the statistic's own event name with "Update" added.
    auto* log = world.AddLog({"UpdateSUpdate"});
    Engine::LogCapture lines;
    // A mix of usable and unusable events. Listeners of the follow-up must hear of all six,
    // including those the statistic refuses.
    const GameEventArgs events[] = {{3}, {}, {nullptr}, {"text", 1}, {1, "not a marker"}, {2, kReward}};
    for (const auto& args : events) Notify("UpdateS", args);
    // Stops here when the sizes differ, because the loop indexes both lists together.
    ASSERT_EQ(log->entries.size(), std::size(events));
    for (size_t i = 0; i < std::size(events); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(log->entries[i].args.size(), events[i].GetArgs().size());
        // The event without arguments has no first one to compare.
        if (!events[i].GetArgs().empty()) {
            EXPECT_EQ(log->entries[i].args[0].ToString(), events[i].GetArgs()[0].ToString());
        }
    }
    EXPECT_TRUE(lines.Contains("Event argument at index 0 missing. Value needed."));
    EXPECT_TRUE(lines.Contains("Event argument at index 0 is null. Value needed."));
    // The text input and the text marker were refused; 3 and the reward of 2 were added.
    EXPECT_EQ(stat->value, StatValue(5));
}

TEST(StatTest, AStatisticEventMarksProgressDirty) {
    StatsWorld world;
    auto stat = MakeStat("S", "UpdateS", StatType::Total);
    world.AddManager({stat});
    auto* progress =
        world.scene().CreateObject("Progress")->AddComponent<Zentrova::Framework::Progress::ProgressManager>();
    // Cleared after the setup, so that only the event sent next can set the flag.
    progress->isDirty = false;
    Notify("UpdateS", {});  // even an event it cannot use
    EXPECT_TRUE(progress->isDirty);
}

TEST(StatTest, SpendingNeedsTheBalanceAndIsMarkedAsAPurchase) {
    StatsWorld world;
    auto coins = MakeStat("TotalCurrency", "UpdateCurrency", StatType::Total);
    auto collected = MakeStat("CoinsCollected", "UpdateCurrency", StatType::Current);
    // The second argument names the event to raise when a purchase costs more than the balance.
    world.AddManager({coins, collected}, "OnOutOfCurrency");
    auto* log = world.AddLog({"OnOutOfCurrency", "UpdateCurrency"});
    // Both statistics start at 40 and listen to the same event, so any difference afterwards comes
    // from their types.
    coins->value = 40;
    collected->value = 40;

    EXPECT_FALSE(coins->CanSpendCurrency(50));
    EXPECT_FALSE(coins->TrySpendCurrency(50));
    EXPECT_EQ(coins->value, StatValue(40));
    // Both calls above failed, but just one event was raised: CanSpendCurrency only answers, and
    // TrySpendCurrency reports the shortage.
    ASSERT_EQ(log->Count("OnOutOfCurrency"), 1);
    EXPECT_TRUE(log->entries[0].args.empty());
    EXPECT_EQ(log->Count("UpdateCurrency"), 0);

    // Spending exactly the whole balance is allowed.
    EXPECT_TRUE(coins->CanSpendCurrency(40));
    EXPECT_TRUE(coins->TrySpendCurrency(40));
    EXPECT_EQ(coins->value, StatValue(0));
    EXPECT_EQ(collected->value, StatValue(40));  // a purchase is no pick-up
    ASSERT_EQ(log->Count("UpdateCurrency"), 1);
    // A purchase is sent as an input of -40 with the reward code. Total applies it and drops to 0,
    // while Current ignores rewards and keeps its 40.
    EXPECT_EQ(log->entries.back().args[0].AsInt(), -40);
    EXPECT_EQ(log->entries.back().args[1].AsInt(), kReward);
}

}  // namespace
}  // namespace StatsTest
