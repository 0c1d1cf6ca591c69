/*
 * Checks the rules that turn authored challenge data into numbers, texts and rewards, and the
 * check that such data passes when it is loaded. The first tests fill the objects in memory and
 * call their getters directly, without a scene. The later ones go through the loader: once with
 * the game's own chain, and then with a small valid document that is broken in one place at a
 * time.
 */
#include <gtest/gtest.h>

#include <climits>
#include <nlohmann/json.hpp>

#include "ChallengeTestSupport.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Content.h"
#include "framework/rewards/RewardManager.h"

namespace ChallengeTest {
namespace {

using Ch::ChallengeData;

// One row of the table for X. The stat is the player's number that a multiplier or an addition
// works on, the step is the rounding unit (0 for none), and minX is the lower bound; a fixed X
// uses none of the three.
struct XCase {
    const char* name;
    int challengeType;
    bool multiplier, addition;
    float x;
    int stat, step, minX;
    int expected;
};

// X of a row: fixed, multiplied (halves to the even step) and added (always down),
// with the lower bound, and at the ends of the int range.
TEST(ChallengeDefinitionsTest, XOfARowFollowsItsKind) {
    // Worked through: 37 * 1.5 = 55.5 is 5.55 steps of 10, so 6 steps, 60, and a minimum of 100
    // lifts that to 100. An addition of 20 to 37 makes 57 and drops to 50. The ties show the even
    // rule: 9.5 steps of 5 become 10, so 50, while 8.5 become 8, so 40. The last rows matter
    // because converting a float outside the int range is undefined in C++, so the value has to be
    // limited before the cast.
    const XCase cases[] = {
        {"fixed truncates, no bound", 0, false, false, 12.9f, 37, 10, 100, 12},
        {"fixed ignores the flags", 0, true, false, 12.9f, 37, 10, 0, 12},
        {"multiplier to the nearest step", 1, true, false, 1.5f, 37, 10, 0, 60},
        {"multiplier under its minimum", 1, true, false, 1.5f, 37, 10, 100, 100},
        {"multiplier 47 / 5 gives 45", 1, true, false, 1.0f, 47, 5, 0, 45},
        {"multiplier 48 / 5 gives 50", 1, true, false, 1.0f, 48, 5, 0, 50},
        {"multiplier 47.5 / 5 = 9.5 gives 50", 1, true, false, 2.5f, 19, 5, 0, 50},
        {"multiplier 42.5 / 5 = 8.5 gives 40", 1, true, false, 2.5f, 17, 5, 0, 40},
        {"multiplier without a step, 2.5 to 2", 1, true, false, 0.5f, 5, 0, 0, 2},
        {"addition with a step", 1, false, true, 20.0f, 37, 10, 0, 50},
        {"addition without a step", 1, false, true, 20.0f, 37, 0, 0, 57},
        {"addition 47 down to 45", 1, false, true, 0.0f, 47, 5, 0, 45},
        {"addition 49 down to 45", 1, false, true, 0.0f, 49, 5, 0, 45},
        {"both flags: the multiplier", 1, true, true, 2.0f, 10, 0, 0, 20},
        {"neither flag: x as it is", 1, false, false, 7.0f, 10, 0, 3, 7},
        {"a huge product stays at the top", 1, true, false, 1e9f, INT_MAX, 0, 0, INT_MAX},
        {"a huge negative product stays at the bottom", 1, true, false, -1e9f, INT_MAX, 5, INT_MIN, INT_MIN},
        {"a sum past the top stays there", 1, false, true, 100.0f, INT_MAX, 0, 0, INT_MAX},
        {"a huge fixed x stays at the top", 0, false, false, 1e20f, 0, 0, 0, INT_MAX},
    };
    for (const XCase& c : cases) {
        SCOPED_TRACE(c.name);
        ChallengeData d;
        d.challengeType = c.challengeType;
        d.typeIsMultiplier = c.multiplier;
        d.typeIsAddition = c.addition;
        // A single row with y and z at 0, so nothing but x and the settings around it can affect
        // the result.
        d.values = {glm::vec3(c.x, 0, 0)};
        d.roundToNearest = c.step;
        d.minValueX = c.minX;
        EXPECT_EQ(d.GetValueX(0, c.stat), c.expected);
    }
}

TEST(ChallengeDefinitionsTest, YZAndTheDescription) {
    ChallengeData d;
    d.values = {glm::vec3(12.9f, 0.5f, 0), glm::vec3(20, 3, 3.7f)};
    EXPECT_EQ(d.GetValueX(0, 0), 12);
    EXPECT_EQ(d.GetValueY(0, 12), 0);  // below 1: no upper bound
    EXPECT_EQ(d.GetValueZ(0), 0);
    // Y is authored as an allowance on top of X: 20 + 3 = 23. With X already at INT_MAX the sum
    // must stop there and not wrap around to a negative bound.
    EXPECT_EQ(d.GetValueY(1, 20), 23);
    // Z is cut off, not rounded: 3.7 gives 3.
    EXPECT_EQ(d.GetValueZ(1), 3);
    EXPECT_EQ(d.GetValueY(1, INT_MAX), INT_MAX);
    // {X} appears twice because every occurrence has to be replaced, not just the first.
    d.challengeText = "Reach {X}, stay under {Y}, {Z} times; {X} again";
    EXPECT_EQ(d.GetFilteredChallengeText(20, 23, 3), "Reach 20, stay under 23, 3 times; 20 again");
    d.challengeText = "No numbers here";
    EXPECT_EQ(d.GetFilteredChallengeText(20, 23, 3), "No numbers here");
}

TEST(ChallengeDefinitionsTest, RewardsTotalAndLookups) {
    // The total counts rows, not challenges: 1 + 4, and nothing from the challenge without rows or
    // from the empty slot, makes 5.
    Entry one, four;
    one.rows = {glm::vec3(1, 0, 0)};
    four.rows = std::vector<glm::vec3>(4, glm::vec3(1, 0, 0));
    auto s = MakeSettings({one, four});
    auto empty = std::make_shared<ChallengeData>();
    empty->values.clear();
    s->AddChallenge(empty);
    s->AddChallenge(nullptr);  // an empty slot adds nothing
    EXPECT_EQ(s->GetMaxChallengeAmount(), 5);

    auto five = CoinReward("Five", 5), ten = CoinReward("Ten", 10), other = CoinReward("OtherFive", 7);
    s->rewards = {five, ten, other};
    // Each interval belongs to the reward at the same index and matches the multiples of itself.
    // 10 is a multiple of both 5 and 10, and the larger interval wins although the 5 is listed
    // first; 7 matches none and gets the default reward.
    s->rewardIntervals = {5, 10, 5};
    EXPECT_EQ(s->GetReward(10), ten);
    EXPECT_EQ(s->GetReward(15), five);  // equal intervals: the earlier one
    EXPECT_EQ(s->GetReward(7), s->defaultReward);
    EXPECT_EQ(s->GetReward(0), s->defaultReward);
    EXPECT_EQ(s->GetReward(-5), s->defaultReward);
    // Taking a remainder by 0 would be undefined, and -10 does divide 10, so both have to be
    // passed over before the division. That leaves the third reward with its 5.
    s->rewardIntervals = {0, -10, 5};  // 0 and below never match
    EXPECT_EQ(s->GetReward(10), other);

    EXPECT_EQ(s->GetChallengeObjectiveEvent("Count"), kObjective);
    // Unknown names give a usable "None" value and no error, so callers have to compare against
    // it.
    EXPECT_EQ(s->GetChallengeObjectiveEvent("Nope"), "None");
    EXPECT_EQ(s->GetChallengeCondition("Fail").conditionType, Ch::ChallengeConditionType::Failure);
    EXPECT_EQ(s->GetChallengeCondition("Nope").conditionType, Ch::ChallengeConditionType::None);
    EXPECT_TRUE(s->GetChallengeCondition("Nope").conditionEvent.empty());
    // The index is clamped at both ends: -3 gives the first challenge and 99 the last slot, which
    // was added as null above. A caller must therefore be ready for a null result.
    EXPECT_EQ(s->GetChallengeData(-3), s->challenges.front().get());
    EXPECT_EQ(s->GetChallengeData(99), nullptr);  // the last slot is the empty one
    EXPECT_EQ(s->GetObjectiveStrings(), std::vector<std::string>{"Count"});
    EXPECT_EQ(s->GetConditionStrings(), (std::vector<std::string>{"Fail", "Need", "Window"}));
    EXPECT_EQ(Ch::ChallengeCondition::GetConditionTypes(),
              (std::vector<std::string>{"None", "Failure", "Required", "During"}));
}

// The game's chain: twelve entries of three rows, on events the game notifies.
TEST(ChallengeDefinitionsTest, TheAuthoredChainLoads) {
    auto s = Ch::ChallengeSettings::Load(Ch::ChallengeSettings::kDefaultFile);
    ASSERT_EQ(s->GetChallengesAmount(), 12);
    // Twelve challenges of three rows each: 12 * 3 = 36.
    EXPECT_EQ(s->GetMaxChallengeAmount(), 36);
    EXPECT_EQ(s->completionCheckEvent, "OnDeath");
    // An assertion, not an expectation, because the next line dereferences the pointer.
    ASSERT_NE(s->ChallengePriceSettings, nullptr);
    EXPECT_GT(s->ChallengePriceSettings->GetPrice("SkipChallengePrice"), 0);
    EXPECT_EQ(s->GetReward(5)->name, "ChallengeCoinsBig");
    EXPECT_EQ(s->GetReward(4)->name, "ChallengeCoins");
    for (const auto& c : s->challenges) {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(c->GetValueIterationCount(), 3);
        EXPECT_FALSE(c->challengeDescriptionTerm.empty());
        // "None" is what an unknown objective yields, so this shows that every challenge names an
        // objective the settings define.
        EXPECT_NE(s->GetChallengeObjectiveEvent(c->objective), "None");
    }
}

// What the content check turns away, each with the file and the path of the mistake.
TEST(ChallengeDefinitionsTest, TheContentCheckRejectsWhatCannotWork) {
    const nlohmann::json base = nlohmann::json::parse(R"({
      "objectives": [{"objectiveName": "Jump", "eventName": "OnJump"}],
      "conditions": [{"conditionType": "Failure", "conditionName": "NoCoins", "conditionEvent": "OnCurrencyPickup"}],
      "defaultReward": "ChallengeCoins", "rewards": ["ChallengeCoinsBig"], "rewardIntervals": [5],
      "completionCheckEvent": "OnDeath", "ChallengePriceSettings": "ChallengePrice", "EnableSkipChallenge": true,
      "challenges": [{"name": "A", "objective": "Jump", "challengeText": "Jump {X}", "values": [[5, 0, 0]]}]})");
    // Rewards and prices are named by text in the JSON, so the shipped ones are loaded to resolve
    // them. They must load without errors, or the cases below could fail for the wrong reason.
    Engine::ContentErrors shipped;
    const auto book = Zentrova::Framework::Rewards::RewardManager::LoadAll(shipped);
    const auto prices = Zentrova::Framework::Inventory::Price::PriceItem::LoadAll(shipped);
    ASSERT_TRUE(shipped.empty()) << shipped.Text();
    auto load = [&](const nlohmann::json& j) {
        return Ch::ChallengeSettings::FromJson(Engine::JsonReader(j, "content/challenges/test.json"), book, prices,
                                               {"TopScore"});
    };
    // The unpatched document has to pass first; only then can a rejection below be put down to its
    // patch.
    EXPECT_NO_THROW(load(base));

    // A patch to the valid document and the path at which the error must be reported. Indexes in
    // the path count from 0, so values/1 is the second row.
    struct Bad {
        const char* patch;
        const char* where;
    };
    // A merge patch joins objects key by key but replaces arrays whole. That is why each challenge
    // patch spells out its entry in full, while an empty rewardIntervals leaves the one reward in
    // place without an interval to go with it.
    const Bad cases[] = {
        {R"({"challenges": [{"name": "A", "objective": "Jump", "challengeText": "x",
             "values": [[5, 0, 0], [5, 0, 2]]}]})",
         "/challenges/0/values/1"},
        {R"({"challenges": [{"name": "A", "objective": "Jump", "challengeText": "x", "exactValue": true,
             "values": [[5, 0, 2]]}]})",
         "/challenges/0/values/0"},
        {R"({"rewardIntervals": []})", "/rewardIntervals"},
        {R"({"defaultReward": "RandomCharacter"})", "/defaultReward"},
        {R"({"defaultReward": "NoSuchReward"})", "/defaultReward"},
        {R"({"challenges": [{"name": "A", "objective": "Swim", "challengeText": "x", "values": [[5, 0, 0]]}]})",
         "/challenges/0/objective"},
        {R"({"challenges": [{"name": "A", "objective": "Jump", "condition": "Nope", "challengeText": "x",
             "values": [[5, 0, 0]]}]})",
         "/challenges/0/condition"},
        {R"({"challenges": [{"name": "A", "objective": "Jump", "challengeText": "x", "challengeType": 1,
             "dynamic": "NoStat", "valueType": "Multiplier", "values": [[5, 0, 0]]}]})",
         "/challenges/0/dynamic"},
        {R"({"challenges": [{"name": "A", "objective": "Jump", "challengeText": "x", "values": []}]})",
         "/challenges/0/values"},
        {R"({"challenges": [{"name": "A", "objective": "Jump", "challengeText": "x", "values": [[5, 0]]}]})",
         "/challenges/0/values/0"},
        {R"({"challenges": [{"name": "A", "objective": "Jump", "challengeText": "x", "roundToNearest": -5,
             "values": [[5, 0, 0]]}]})",
         "/challenges/0/roundToNearest"},
        {R"({"challenges": [{"name": "A", "objective": "Jump", "challengeText": "x", "target": 5,
             "values": [[5, 0, 0]]}]})",
         "/challenges/0/target"},
        {R"({"ChallengePriceSettings": "NoSuchPrices"})", "/ChallengePriceSettings"},
        {R"({"OtherChallengeTries": -1})", "/OtherChallengeTries"},
        {R"({"conditions": [{"conditionType": "Sometimes", "conditionName": "X"}]})", "/conditions/0/conditionType"},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.patch);
        // A fresh copy for each case, because merge_patch changes the document in place and
        // mistakes would otherwise pile up.
        nlohmann::json j = base;
        j.merge_patch(nlohmann::json::parse(c.patch));
        try {
            load(j);
            // Reached only when the load did not throw, which means the mistake was let through.
            ADD_FAILURE() << "accepted";
        } catch (const Engine::ContentError& e) {
            // The expected text ends with the path and is searched for inside the message, so an
            // error reported deeper below that path would match as well.
            EXPECT_NE(std::string(e.what()).find(std::string("content/challenges/test.json: ") + c.where),
                      std::string::npos)
                << e.what();
        }
    }
}

}  // namespace
}  // namespace ChallengeTest
