/*
 * Creates the rating component on its own scene object and fills its run counts and store page
 * from a content file. The component exists before the file is read, so its member initialisers
 * serve as the defaults. A content error ends in the log, and the caller still gets the component
 * back.
 */
#include "game/rateus/RateUsSetup.h"

#include <algorithm>
#include <vector>

#include "engine/core/Content.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/localization/Localization.h"
#include "game/rateus/RateUs.h"

namespace Zentrova::Torvella::RateUs {

namespace {
int AtLeastOne(const Engine::JsonReader& r, std::string_view key, int def) {
    const int v = r.Int(key, def);
    // An absent key passes its default through the same check. Fail throws, so a count of 0 or
    // less ends the whole read.
    if (v < 1) r.Fail(key, "a number of runs, 1 or more", std::to_string(v));
    return v;
}
}  // namespace

RateUs* BuildRateUs(Engine::Scene& scene, const std::string& file) {
    auto* rate = scene.CreateObject("RateUs")->AddComponent<RateUs>();
    try {
        const nlohmann::json j = Engine::Content::Load(file);
        const Engine::JsonReader r(j, "content/" + file);
        for (const auto& [key, value] : r.Members()) {
            static const std::vector<std::string_view> known = {"MinimumRuns", "IntervalRuns", "storeUrl",
                                                                "localization"};
            // The match is exact, so a misspelt key such as "minimumRuns" is refused instead of
            // silently leaving the default in place.
            if (std::find(known.begin(), known.end(), key) == known.end())
                r.Fail(key, "no such field", "\"" + key + "\"");
        }
        // Read whole before anything is taken: a bad file leaves the defaults.
        const int minimum = AtLeastOne(r, "MinimumRuns", rate->MinimumRuns);
        const int interval = AtLeastOne(r, "IntervalRuns", rate->IntervalRuns);
        const std::string url = r.String("storeUrl", "");
        rate->MinimumRuns = minimum;
        rate->IntervalRuns = interval;
        rate->storeUrl = url;
        if (r.Has("localization")) Engine::Localization::Main().LoadFile(r.String("localization"));
    } catch (const Engine::ContentError& e) {
        Engine::Log::Error(std::string(e.what()) + "; the rating prompt keeps its defaults");
    }
    return rate;
}

}  // namespace Zentrova::Torvella::RateUs
