/*
 * Looks up statistics in a loaded list, wipes their saved state and builds the list from JSON.
 * Load reads and checks the file, FromJson fills a new list through the table in AuthoredFields,
 * and problems gather in the caller's error list. The lookups return plain pointers to objects the
 * list holds by shared ownership.
 */
#include "framework/stats/StatsData.h"

#include <nlohmann/json.hpp>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Fields.h"
#include "framework/saving/SaveManager.h"
#include "framework/utility/TimeUtility.h"

namespace Zentrova::Framework::Stats {

Stat* StatsData::GetStat(std::string_view statName) const {
    for (const auto& s : stats)
        if (s && s->statName == statName) return s.get();
    return nullptr;
}

Stat* StatsData::GetStat(int id) const {
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (id < 0 || id >= static_cast<int>(stats.size())) return nullptr;
    return stats[static_cast<size_t>(id)].get();
}

// Empty slots are skipped, so positions can differ from the ids GetStat takes: slots A, null, B
// give two names, with B at 1 though its id is 2.
std::vector<std::string> StatsData::GetStatStrings() const {
    std::vector<std::string> out;
    out.reserve(stats.size());
    for (const auto& s : stats)
        if (s) out.push_back(s->statName);
    return out;
}

void StatsData::WipeAllStats() const {
    using Saving::SaveManager;
    // Read once, so that all statistics get the same date.
    const Engine::DateTime now = Utility::TimeUtils::TimeUtility::Now();
    for (const auto& s : stats) {
        if (!s) continue;
        // Keys are the name plus a suffix: TotalCurrency is saved under TotalCurrencyValue,
        // TotalCurrencyValues and TotalCurrencyDate.
        SaveManager::Save(int32_t{0}, s->statName + "Value");
        SaveManager::SaveArray(std::vector<int32_t>{}, s->statName + "Values");
        SaveManager::Save(now, s->statName + "Date");
    }
}

const Engine::Fields<StatsData>& StatsData::AuthoredFields() {
    static const Engine::Fields<StatsData> fields =
        Engine::Fields<StatsData>()
            .Add("OutOfCurrencyEvent", &StatsData::OutOfCurrencyEvent)
            .Custom("eventNames",
                    [](const Engine::JsonReader& v, StatsData& d, const Engine::FieldContext& ctx) {
                        // The names live inside eventData, so no direct member pointer of
                        // StatsData reaches them.
                        Engine::FieldValue<std::vector<std::string>>::Read(v, d.eventData.eventNames, ctx);
                    })
            .Add("stats", &StatsData::stats, Engine::Required());
    return fields;
}

std::shared_ptr<StatsData> StatsData::FromJson(const Engine::JsonReader& r, Engine::ContentErrors& errors) {
    auto data = std::make_shared<StatsData>();
    if (!AuthoredFields().Apply(r, *data, errors)) return nullptr;
    return data;
}

std::shared_ptr<StatsData> StatsData::Load(const std::string& relative, Engine::ContentErrors& errors) {
    std::optional<nlohmann::json> j = Engine::Content::LoadChecked(relative, errors);
    return j ? FromJson(Engine::JsonReader(*j, Engine::Content::Name(relative)), errors) : nullptr;
}

}  // namespace Zentrova::Framework::Stats
