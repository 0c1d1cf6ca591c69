/*
 * Turns one authored row of floats into the whole numbers a challenge runs on, and puts such
 * numbers into its text. X comes first, fixed or derived from a stat, Y is counted on from it, and
 * Z stands alone. Results are held to the 32-bit range.
 */
#include "modules/challenge/ChallengeData.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/localization/TextFormat.h"

namespace Zentrova::Module::Challenge {

namespace {
constexpr double kIntMin = std::numeric_limits<int32_t>::min();
constexpr double kIntMax = std::numeric_limits<int32_t>::max();

int32_t Saturate(double v) {
    // NaN passes through clamp, and casting it would be undefined.
    if (std::isnan(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, kIntMin, kIntMax));
}
}  // namespace

int32_t ChallengeData::ToInt(double v) {
    return Saturate(std::trunc(v));
}

const glm::vec3& ChallengeData::Row(int valuesIndex) const {
    static const glm::vec3 none(0.0f);
    if (valuesIndex >= 0 && valuesIndex < GetValueIterationCount()) return values[static_cast<size_t>(valuesIndex)];
    // A bad index is logged and answered with the first row, or zeros if there are none.
    Engine::Log::Error("Challenge " + name + " has no row " + std::to_string(valuesIndex) + " (it has " +
                       std::to_string(values.size()) + ")");
    return values.empty() ? none : values.front();
}

int32_t ChallengeData::GetValueX(int valuesIndex, int statValue) const {
    const glm::vec3& row = Row(valuesIndex);
    const int32_t x0 = ToInt(row.x);
    if (challengeType == 0) return x0;
    double result = x0;
    if (typeIsMultiplier) {
        // Single precision as authored; the rounding goes to the even neighbour on halves.
        const float p = static_cast<float>(statValue) * row.x;
        // Stat 25 times 1.5 is 37.5: to the nearest 10 that gives 40, and with no step set, 38.
        if (roundToNearest != 0) {
            const float q = p / static_cast<float>(roundToNearest);
            result = static_cast<double>(std::nearbyint(q)) * roundToNearest;
        } else {
            result = std::nearbyint(static_cast<double>(p));
        }
    } else if (typeIsAddition) {
        // The division drops the remainder: 20 plus 37 is 57, which a step of 10 makes 50.
        const int64_t s = static_cast<int64_t>(x0) + statValue;
        result =
            roundToNearest != 0 ? static_cast<double>((s / roundToNearest) * roundToNearest) : static_cast<double>(s);
    }
    return Saturate(std::max(result, static_cast<double>(minValueX)));
}

int32_t ChallengeData::GetValueY(int valuesIndex, int32_t valueX) const {
    const int32_t y = ToInt(Row(valuesIndex).y);
    // Below 1 means no Y; otherwise 10 with an X of 40 gives 50.
    if (y < 1) return 0;
    return Saturate(static_cast<double>(valueX) + y);
}

int32_t ChallengeData::GetValueZ(int valuesIndex) const {
    return ToInt(Row(valuesIndex).z);
}

std::string ChallengeData::GetFilteredChallengeText(int32_t valueX, int32_t valueY, int32_t valueZ) const {
    std::string text = Engine::TextFormat::ReplaceAll(challengeText, "{X}", std::to_string(valueX));
    text = Engine::TextFormat::ReplaceAll(text, "{Y}", std::to_string(valueY));
    return Engine::TextFormat::ReplaceAll(text, "{Z}", std::to_string(valueZ));
}

}  // namespace Zentrova::Module::Challenge
