#pragma once
#include <string>

namespace Engine {
class Scene;
}

namespace Zentrova::Torvella::RateUs {

class RateUs;

// The rating prompt as content/rating.json describes it:
//   {"MinimumRuns": 3, "IntervalRuns": 5, "storeUrl": "", "localization": "localization/rating.json"}
// (runs before the first question and between questions, both 1 or more; the app's store
// page, empty for none; the words of the question). A content error is logged and the
// defaults are used.
RateUs* BuildRateUs(Engine::Scene& scene, const std::string& file = "rating.json");

}  // namespace Zentrova::Torvella::RateUs
