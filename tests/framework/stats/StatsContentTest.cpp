#include <gtest/gtest.h>

#include <set>

#include "StatsTestSupport.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace StatsTest {
namespace {

TEST(StatsContentTest, TheAuthoredListHoldsWhatTheGameRelies) {
    auto data = StatsData::Load(StatsData::kDefaultFile);
    ASSERT_TRUE(data);
    std::set<std::string> names;
    for (const auto& s : data->stats) EXPECT_TRUE(names.insert(s->statName).second) << "duplicate " << s->statName;

    struct Expect {
        const char* name;
        const char* event;
        StatType type;
    };
    const Expect expected[] = {
        {"TotalCurrency", "UpdateCurrency", StatType::Total},
        {"TotalRuns", "UpdateRuns", StatType::Total},
        {"TopScore", "UpdateScore", StatType::Top},
        {"CharactersUnlocked", "OnCharacterUnlock", StatType::Total},
        {"TotalJumps", "UpdateJumps", StatType::Total},
        {"TotalPerfectJumps", "UpdatePerfectJumps", StatType::Total},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.name);
        Stat* s = data->GetStat(e.name);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->statEvent, e.event);
        EXPECT_EQ(s->statType, e.type);
        EXPECT_EQ(s->variableType, StatValueType::Int);
    }
    EXPECT_NE(data->GetStat("DaysPlayedInARow"), nullptr);
    EXPECT_FALSE(data->OutOfCurrencyEvent.empty());
    for (const auto& s : data->stats)
        if (s->statType == StatType::Average) {
            EXPECT_EQ(s->variableType, StatValueType::Float) << s->statName;
        }
}

TEST(StatsContentTest, MistakesNameTheFileAndPath) {
    const char* bad[] = {
        R"({"stats": [{"statName": "A", "statEvent": "E", "statType": "Sum", "variableType": "Int"}]})",
        R"({"stats": [{"statName": "A", "statEvent": "E", "statType": "Total", "variableType": "Integer"}]})",
        R"({"stats": [{"statName": "", "statEvent": "E", "statType": "Total", "variableType": "Int"}]})",
        R"({"stats": [{"statName": "A", "statEvent": "E", "statType": "Total", "variableType": "Int",
                       "statResetPeriod": "Weekly"}]})",
    };
    for (const char* text : bad) {
        nlohmann::json j = nlohmann::json::parse(text);
        try {
            (void)StatsData::FromJson(Engine::JsonReader(j, "content/stats/test.json"));
            ADD_FAILURE() << "accepted " << text;
        } catch (const Engine::ContentError& e) {
            EXPECT_NE(std::string(e.what()).find("content/stats/test.json: /stats/0/"), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace StatsTest
