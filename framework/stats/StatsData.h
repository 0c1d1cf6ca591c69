#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/events/EventData.h"
#include "framework/stats/Stat.h"

namespace Engine {
class ContentErrors;
class JsonReader;
template <class T>
class Fields;
}  // namespace Engine

namespace Zentrova::Framework::Stats {

// The authored list of statistics (content/stats/*.json). Its Stat records are the
// very objects the statistics manager keeps up to date at run time.
//
//   {"OutOfCurrencyEvent": "OnOutOfCurrency",
//    "eventNames": ["UpdateCurrency", ...],
//    "stats": [{"statName": "TotalCurrency", "statEvent": "UpdateCurrency",
//               "statType": "Total", "variableType": "Int", "statResetPeriod": "Never"}, ...]}
//
// statType, variableType and statResetPeriod are written by name; statResetPeriod
// defaults to "Never". An optional "testValue" is {"type": "Int", "value": 5}.
class StatsData {
public:
    Events::EventData eventData;
    bool allowTestValue = false;
    int32_t OutOfCurrencyEventInt = 0;
    std::string OutOfCurrencyEvent;
    std::vector<std::shared_ptr<Stat>> stats;

    const std::vector<std::shared_ptr<Stat>>& GetStats() const { return stats; }
    // The first statistic with that name, or null.
    Stat* GetStat(std::string_view statName) const;
    // By position; null when out of range.
    Stat* GetStat(int id) const;
    std::vector<std::string> GetStatStrings() const;
    // The game never applies test values.
    bool StatTestValueIsAllowed() const { return false; }
    // Editor aid: every statistic's stored value becomes the integer 0, its list empty
    // and its date now.
    void WipeAllStats() const;

    static const Engine::Fields<StatsData>& AuthoredFields();
    // Null when the list is unusable; each problem is a line in `errors`
    // naming the file and the path.
    static std::shared_ptr<StatsData> FromJson(const Engine::JsonReader& reader, Engine::ContentErrors& errors);
    // content/<relative>, as FromJson.
    static std::shared_ptr<StatsData> Load(const std::string& relative, Engine::ContentErrors& errors);

    static constexpr const char* kDefaultFile = "stats/stats.json";
};

}  // namespace Zentrova::Framework::Stats
