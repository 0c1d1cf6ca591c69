#include "game/rateus/RateUsSetup.h"

#include <optional>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/ContentReport.h"
#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/localization/Localization.h"
#include "game/rateus/RateUs.h"

namespace Zentrova::Torvella::RateUs {

namespace {

auto Runs() {
    return Engine::Expect{"a number of runs, 1 or more", [](int v) { return v >= 1; }};
}

// The rating prompt's file; it starts from the prompt's own defaults.
struct RateUsFile {
    int MinimumRuns = 0;
    int IntervalRuns = 0;
    std::string storeUrl;
    std::string localization;

    static const Engine::Fields<RateUsFile>& AuthoredFields() {
        using F = RateUsFile;
        static const Engine::Fields<F> fields = Engine::Fields<F>()
                                                    .Add("MinimumRuns", &F::MinimumRuns, Runs())
                                                    .Add("IntervalRuns", &F::IntervalRuns, Runs())
                                                    .Add("storeUrl", &F::storeUrl)
                                                    .Add("localization", &F::localization);
        return fields;
    }
};

}  // namespace

RateUs* BuildRateUs(Engine::Scene& scene, const std::string& file) {
    auto* rate = scene.CreateObject("RateUs")->AddComponent<RateUs>();
    // The prompt only asks for a rating: a mistake in its file leaves its defaults.
    Engine::ContentReport& report = Engine::ContentReport::Of(scene);
    Engine::ContentErrors errors;
    RateUsFile read;
    read.MinimumRuns = rate->MinimumRuns;
    read.IntervalRuns = rate->IntervalRuns;
    // Read whole before anything is taken: a bad file leaves the defaults.
    if (std::optional<nlohmann::json> j = Engine::Content::LoadChecked(file, errors);
        j && RateUsFile::AuthoredFields().Apply(Engine::JsonReader(*j, Engine::Content::Name(file)), read, errors)) {
        rate->MinimumRuns = read.MinimumRuns;
        rate->IntervalRuns = read.IntervalRuns;
        rate->storeUrl = read.storeUrl;
        if (!read.localization.empty()) {
            Engine::ContentErrors words;
            Engine::Localization::Main().LoadFile(read.localization, words);
            report.Tolerated(words, "a label shows its term");
        }
    }
    report.Tolerated(errors, "the rating prompt keeps its defaults");
    return rate;
}

}  // namespace Zentrova::Torvella::RateUs
