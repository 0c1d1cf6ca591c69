/*
 * Guards the statistics content from two sides. One test loads the real default file and pins the
 * names, events and types that must be in it, so renaming an entry there fails here. The other
 * feeds small faulty JSON texts to the parser and checks that each is refused with a single error
 * naming the file and the path of the field.
 */
#include <gtest/gtest.h>

#include <set>

#include "StatsTestSupport.h"
#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "support/ContentChecks.h"

namespace StatsTest {
namespace {

TEST(StatsContentTest, TheAuthoredListHoldsWhatTheGameRelies) {
    Engine::ContentErrors errors;
    auto data = StatsData::Load(StatsData::kDefaultFile, errors);
    ASSERT_TRUE(data) << errors.Text();
    std::set<std::string> names;
    // insert reports false in second when the name is already in the set, so a repeated name is
    // caught in the same pass that collects them.
    for (const auto& s : data->stats) EXPECT_TRUE(names.insert(s->statName).second) << "duplicate " << s->statName;

    struct Expect {
        const char* name;
        const char* event;
        StatType type;
    };
    // These rows must match the authored file exactly in name, event and type, and the loop also
    // requires all of them to be Int.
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
        // A missing name has to stop the test here, because the lines below read through the
        // pointer.
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->statEvent, e.event);
        EXPECT_EQ(s->statType, e.type);
        EXPECT_EQ(s->variableType, StatValueType::Int);
    }
    EXPECT_NE(data->GetStat("DaysPlayedInARow"), nullptr);
    EXPECT_FALSE(data->OutOfCurrencyEvent.empty());
    // An average such as 2.5 doesn't fit an int, so every Average entry in the file must be
    // declared Float.
    for (const auto& s : data->stats)
        if (s->statType == StatType::Average) {
            EXPECT_EQ(s->variableType, StatValueType::Float) << s->statName;
        }
}

TEST(StatsContentTest, MistakesAreOneLineWithTheFileAndPath) {
    // Each pair holds a faulty text and the error it must cause. The path counts from zero, so
    // /stats/0 is the first entry. The misspelled field is reported under its own wrong name with
    // the nearest known one as a hint. The variableType row gives just the beginning of its list
    // of allowed names.
    const std::pair<const char*, const char*> bad[] = {
        {R"({"stats": [{"statName": "A", "statEvent": "E", "statType": "Sum", "variableType": "Int"}]})",
         "/stats/0/statType: expected one of Average, AverageTop, Current, Top, Total, found the text \"Sum\""},
        {R"({"stats": [{"statName": "A", "statEvent": "E", "statType": "Total", "variableType": "Integer"}]})",
         "/stats/0/variableType: expected one of Undefined"},
        {R"({"stats": [{"statName": "", "statEvent": "E", "statType": "Total", "variableType": "Int"}]})",
         "/stats/0/statName: expected a text that is not empty"},
        {R"({"stats": [{"statName": "A", "statEvent": "E", "statType": "Total", "variableType": "Int",
                       "statResetPeriod": "Weekly"}]})",
         "/stats/0/statResetPeriod: expected Never or Daily"},
        {R"({"stats": [{"statName": "A", "statEvent": "E", "statType": "Total", "variableType": "Int",
                       "statEventIndx": 1}]})",
         "/stats/0/statEventIndx: expected a known field (did you mean \"statEventIndex\"?)"},
        {R"({"stats": [{"statName": "A", "statEvent": "E", "statType": "Total", "variableType": "Int",
                       "testValue": {"type": "Int", "value": "five"}}]})",
         "/stats/0/testValue/value: expected a whole number"},
    };
    for (const auto& [text, line] : bad) {
        SCOPED_TRACE(text);
        nlohmann::json j = nlohmann::json::parse(text);
        Engine::ContentErrors errors;
        // The text is parsed above and handed over in memory, so the file name is merely a label
        // for the messages and no such file is read. A faulty entry makes the whole result null
        // instead of yielding a partial list.
        EXPECT_EQ(StatsData::FromJson(Engine::JsonReader(j, "content/stats/test.json"), errors), nullptr);
        EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {"content/stats/test.json", line}));
    }
}

}  // namespace
}  // namespace StatsTest
