/*
 * Checks how a reward draws, rounds and prints its value, and what happens when it is granted. A
 * reward names its kind by a string; the registry of kinds turns that name into flags, texts and a
 * grant action. Setting the flags copies the kind's display rules into the reward, and the value
 * text follows them. Granting first announces an event, which statistics and logs hear, and then
 * looks up the kind. The registry is shared by all the tests, so the test kinds are registered
 * once.
 */
#include "framework/rewards/Reward.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "framework/rewards/RewardManager.h"
#include "framework/rewards/RewardType.h"
#include "framework/stats/StatsTestSupport.h"

namespace RewardTest {
namespace {

using StatsTest::MakeStat;
using StatsTest::StatsWorld;
using Zentrova::Framework::Rewards::Reward;
using Zentrova::Framework::Rewards::RewardManager;
using Zentrova::Framework::Rewards::RewardType;
using Zentrova::Framework::Stats::Stat;
using Zentrova::Framework::Stats::StatType;
using Zentrova::Framework::Stats::StatValue;
using F = RewardType::TypeFlags;

// Kinds shown in other ways, as the character module's kinds are.
class TimeKind : public RewardType {
public:
    std::string GetRewardType() const override { return "TestTime"; }
    TypeFlags Flags() const override { return TypeFlags::ShowAsTime; }
};
// The value is an index into the texts, so 1 prints "Robots"; past the end, the number itself is
// printed.
class EnumKind : public RewardType {
public:
    std::string GetRewardType() const override { return "TestEnum"; }
    TypeFlags Flags() const override { return TypeFlags::ShowAsEnum | TypeFlags::AllowRandom; }
    std::vector<std::string> EnumString() const override { return {"Animals", "Robots"}; }
};
class HiddenKind : public RewardType {
public:
    // Static, so a test can read the sum without holding the instance that did the granting. It
    // keeps adding up and must be set to 0 before use.
    static inline int granted = 0;
    std::string GetRewardType() const override { return "TestHidden"; }
    TypeFlags Flags() const override { return TypeFlags::ShowNothing; }
    void GrantReward(const Reward& r) override { granted += r.intValue; }
};

class RewardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // GoogleTest runs the suite's set-up again when tests are repeated in one process, while
        // the registry keeps its kinds. The flag stops a second registration.
        static bool registered = false;
        if (registered) return;
        registered = true;
        RewardType::RegisterKind<TimeKind>();
        RewardType::RegisterKind<EnumKind>();
        RewardType::RegisterKind<HiddenKind>();
    }
    static Reward Make(std::string kind, bool fixed, int value, int min = 0, int max = 0, int step = 0) {
        Reward r;
        r.name = "Test";
        r.rewardType.rewardType = std::move(kind);
        r.isFixed = fixed;
        r.intValue = value;
        r.minValue = min;
        r.maxValue = max;
        r.roundTo = step;
        // Must come after the kind's name is set, since the flags and texts are looked up by that
        // name.
        r.rewardType.SetFlags();
        return r;
    }
};

TEST_F(RewardTest, RandomValuesStayInTheirStepsAndRange) {
    struct Case {
        int min, max, step;
        std::set<int> possible;
    };
    const Case cases[] = {
        {10, 50, 0, {}},             // 10 .. 49
        {10, 50, 10, {20, 30}},      // lo round(1.5) = 2, hi round(4.5) = 4
        {15, 55, 10, {20, 30, 40}},  // lo 2, hi 5
        {20, 40, 10, {20, 30}},      // halves to even: lo round(2.5) = 2, not 3
        {5, 5, 0, {5}},
        // Ends near the top of the int range round past it as floats: the step times the
        // draw sticks at the largest int instead of overflowing.
        {2147483637, 2147483647, 3, {2147483647}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max) + " step " + std::to_string(c.step));
        std::set<int> possible = c.possible;
        // An empty set stands for the whole numbers from min up to, but not including, max.
        if (possible.empty())
            for (int v = c.min; v < c.max; ++v) possible.insert(v);
        std::set<int> seen;
        // With 2000 draws from at most 40 values, missing one is practically impossible (about 40
        // * e^-50), so the sets can be compared for equality.
        for (int i = 0; i < 2000; ++i) seen.insert(Reward::RandomRewardValue(c.min, c.max, c.step));
        EXPECT_EQ(seen, possible);
    }
    std::set<int> seen;
    const Reward ranged = Make("Currency", false, 0, 3, 6, 0);
    for (int i = 0; i < 500; ++i) seen.insert(ranged.GetValueFromRange());
    // Here the upper end is included: 6 can be drawn, whereas RandomRewardValue stops one short of
    // its max.
    EXPECT_EQ(seen, (std::set<int>{3, 4, 5, 6}));
    // A fixed reward ignores its range, even when the value lies outside it.
    EXPECT_EQ(Make("Currency", true, 50, 1, 2).GetValue(), 50);
}

TEST_F(RewardTest, RoundValueCutsTowardZeroToTheStep) {
    struct Case {
        int step, value, expected;
    };
    // 57 with step 5 gives 11 * 5 = 55, and -12 gives -10, not -15. A step of zero or less leaves
    // the value alone, which also avoids dividing by zero.
    for (const Case& c : {Case{5, 57, 55}, Case{5, 12, 10}, Case{5, -12, -10}, Case{0, 57, 57}, Case{-5, 57, 57}}) {
        Reward r;
        r.roundTo = c.step;
        EXPECT_EQ(r.RoundValue(c.value), c.expected) << c.step << " " << c.value;
    }
}

TEST_F(RewardTest, ValueTextsFollowTheKind) {
    struct Case {
        const char* name;
        Reward reward;
        const char* expected;
    };
    Reward rangeWithoutFlags = Make("Currency", false, 7, 12, 57, 5);
    // Cleared after Make has filled it in. Without the range flag the text falls back to the
    // single value, 7.
    rangeWithoutFlags.rewardType.flag = F::Null;
    // 3725 s is 1 h, 2 min and 5 s; negative times print as zero. Both ends of a range are cut to
    // the step before printing, so 12 and 57 with step 5 read "10-55".
    const Case cases[] = {
        {"an hour and more", Make("TestTime", true, 3725), "1:02:05"},
        {"under a minute", Make("TestTime", true, 59), "0:59"},
        {"minutes", Make("TestTime", true, 75), "1:15"},
        {"an expired time", Make("TestTime", true, -20), "0:00"},
        {"a ranged coin reward", Make("Currency", false, 0, 12, 57, 5), "10-55"},
        {"a fixed coin reward", Make("Currency", true, 50, 12, 57, 5), "50"},
        {"a range on a record without flags", rangeWithoutFlags, "7"},
        {"an enum kind", Make("TestEnum", true, 1), "Robots"},
        {"an enum value past its texts", Make("TestEnum", true, 5), "5"},
        {"a kind that shows nothing", Make("TestHidden", true, 3), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.reward.GetValueString(), c.expected) << c.name;
}

TEST_F(RewardTest, TheRegistryFindsKindsByName) {
    const auto& names = RewardType::GetRewardTypes();
    ASSERT_FALSE(names.empty());
    // The built-in kind stays ahead of those this suite registered.
    EXPECT_EQ(names.front(), "Currency");
    EXPECT_EQ(RewardType::GetFlags("Currency"), F::AllowRanges);
    EXPECT_EQ(RewardType::GetFlags("NoSuchKind"), F::Null);
    EXPECT_EQ(RewardType::GetTypeFromName("NoSuchKind"), nullptr);
    auto made = RewardType::GetRewardTypeFromName("TestEnum");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->GetRewardType(), "TestEnum");
    Reward r = Make("TestEnum", true, 0);
    EXPECT_EQ(r.rewardType.enumString, (std::vector<std::string>{"Animals", "Robots"}));
}

TEST_F(RewardTest, GrantingNotifiesTheRewardEventThatFeedsTheStatistic) {
    StatsWorld world;
    // Both statistics listen to the same update event, but just the total takes the reward: 5 + 50
    // = 55. The current one stays at 0.
    auto coins = MakeStat("TotalCurrency", "UpdateCurrency", StatType::Total);
    auto collected = MakeStat("CoinsCollected", "UpdateCurrency", StatType::Current);
    world.AddManager({coins, collected});
    auto* log = world.AddLog({"RewardTotalCurrency"});
    coins->value = 5;

    Make("Currency", true, 50).GrantReward();
    ASSERT_EQ(log->entries.size(), 1u);
    // The event carries the amount first and then the code that marks it as a reward.
    EXPECT_EQ(log->entries[0].args[0].AsInt(), 50);
    EXPECT_EQ(log->entries[0].args[1].AsInt(), Stat::RewardCode);
    EXPECT_EQ(coins->value, StatValue(55));
    EXPECT_EQ(collected->value, StatValue(0));
    ASSERT_TRUE(Reward::LastReward);
    EXPECT_EQ(Reward::LastReward->intValue, 50);

    HiddenKind::granted = 0;
    Make("TestHidden", true, 4).GrantReward();
    EXPECT_EQ(HiddenKind::granted, 4);

    Engine::LogCapture lines;
    auto* unknown = world.AddLog({"RewardTotalMystery"});
    // An unknown kind is logged, not thrown, so a reward with a mistyped kind does not stop the
    // caller.
    EXPECT_NO_THROW(Make("Mystery", true, 1).GrantReward());
    EXPECT_EQ(unknown->entries.size(), 1u);  // announced before the kind was looked up
    EXPECT_TRUE(lines.Contains("Mystery"));
}

TEST_F(RewardTest, AuthoredRewardsLoad) {
    Engine::ContentErrors errors;
    RewardManager rewards = RewardManager::LoadAll(errors);
    EXPECT_TRUE(errors.empty()) << errors.Text();
    auto coins = rewards.Find("ChallengeCoins");
    ASSERT_TRUE(coins);
    EXPECT_EQ(coins->GetRewardType(), "Currency");
    EXPECT_EQ(coins->GetValueString(), "20-50");
    for (int i = 0; i < 50; ++i) {
        const int v = coins->GetValue();
        // The authored range is drawn in steps of 5 with both ends as limits; 50 draws sample it
        // without demanding that all values turn up.
        EXPECT_TRUE(v >= coins->minValue && v <= coins->maxValue && v % 5 == 0) << v;
    }
    EXPECT_TRUE(rewards.Find("RandomCharacter"));
}

}  // namespace
}  // namespace RewardTest
