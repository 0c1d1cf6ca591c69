#include "framework/stats/StatsData.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "framework/saving/SaveManager.h"
#include "framework/utility/TimeUtility.h"

namespace Zentrova::Framework::Stats {

namespace {

StatValueType ReadValueType(const Engine::JsonReader& r, std::string_view key) {
    const std::string name = r.String(key);
    for (StatValueType t : {StatValueType::Undefined, StatValueType::Int, StatValueType::Float, StatValueType::Double,
                            StatValueType::Bool, StatValueType::String})
        if (StatValue::TypeName(t) == name) return t;
    r.Fail(key, "one of Undefined, Int, Float, Double, Bool, String", "\"" + name + "\"");
}

StatValue ReadTestValue(const Engine::JsonReader& r) {
    const StatValueType type = ReadValueType(r, "type");
    if (!r.Has("value")) return StatValue();
    StatValue out;
    switch (type) {
        case StatValueType::Int:
            out = StatValue(r.Int("value"));
            break;
        case StatValueType::Float:
            out = StatValue(r.Float("value"));
            break;
        case StatValueType::Double:
            out = StatValue(r.Double("value", 0.0));
            break;
        case StatValueType::Bool:
            out = StatValue(r.Bool("value"));
            break;
        case StatValueType::String:
            out = StatValue(r.String("value"));
            break;
        default:
            break;
    }
    return out;
}

}  // namespace

Stat* StatsData::GetStat(std::string_view statName) const {
    for (const auto& s : stats)
        if (s && s->statName == statName) return s.get();
    return nullptr;
}

Stat* StatsData::GetStat(int id) const {
    if (id < 0 || id >= static_cast<int>(stats.size())) return nullptr;
    return stats[static_cast<size_t>(id)].get();
}

std::vector<std::string> StatsData::GetStatStrings() const {
    std::vector<std::string> out;
    out.reserve(stats.size());
    for (const auto& s : stats)
        if (s) out.push_back(s->statName);
    return out;
}

void StatsData::WipeAllStats() const {
    using Saving::SaveManager;
    const Engine::DateTime now = Utility::TimeUtils::TimeUtility::Now();
    for (const auto& s : stats) {
        if (!s) continue;
        SaveManager::Save(int32_t{0}, s->statName + "Value");
        SaveManager::SaveArray(std::vector<int32_t>{}, s->statName + "Values");
        SaveManager::Save(now, s->statName + "Date");
    }
}

std::shared_ptr<StatsData> StatsData::FromJson(const Engine::JsonReader& r) {
    auto data = std::make_shared<StatsData>();
    data->OutOfCurrencyEvent = r.String("OutOfCurrencyEvent", "");
    if (r.Has("eventNames"))
        for (const Engine::JsonReader& e : r.Array("eventNames")) data->eventData.eventNames.push_back(e.AsString());
    for (const Engine::JsonReader& s : r.Array("stats")) {
        auto stat = std::make_shared<Stat>();
        stat->statName = s.String("statName");
        if (stat->statName.empty()) s.Fail("statName", "a name", "an empty text");
        stat->statEvent = s.String("statEvent");
        if (stat->statEvent.empty()) s.Fail("statEvent", "an event name", "an empty text");
        const std::string type = s.String("statType");
        auto statType = ParseStatType(type);
        if (!statType) s.Fail("statType", "one of Average, AverageTop, Current, Top, Total", "\"" + type + "\"");
        stat->statType = *statType;
        stat->variableType = ReadValueType(s, "variableType");
        const std::string period = s.String("statResetPeriod", "Never");
        auto reset = ParseStatResetPeriod(period);
        if (!reset) s.Fail("statResetPeriod", "Never or Daily", "\"" + period + "\"");
        stat->statResetPeriod = *reset;
        stat->statEventIndex = s.Int("statEventIndex", 0);
        if (auto test = s.OptionalChild("testValue")) stat->testValue = ReadTestValue(*test);
        data->stats.push_back(std::move(stat));
    }
    return data;
}

std::shared_ptr<StatsData> StatsData::Load(const std::string& relative) {
    nlohmann::json j = Engine::Content::Load(relative);
    return FromJson(Engine::JsonReader(j, "content/" + relative));
}

}  // namespace Zentrova::Framework::Stats
