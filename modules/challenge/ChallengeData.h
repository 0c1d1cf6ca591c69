#pragma once
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "modules/challenge/ChallengeTypes.h"

namespace Zentrova::Module::Challenge {

class ChallengeSettings;

// One challenge of the chain: what it counts (its objective), what it may demand of a
// run (its condition), and one row (x, y, z) per pass through the chain.
//
// A row's numbers are authored as floats and used truncated toward zero:
//   x  the target X of a fixed challenge, or the factor / addend of a dynamic one;
//   y  at 1 or more an upper bound: Y = X + y, and a run must end between X and Y;
//   z  Z >= 2: reach X in a run, Z times; Z = 1: within one run; Z <= 0: over many runs.
// A dynamic challenge (challengeType != 0) computes X from the statistic named by
// `dynamic`, captured when the challenge is created.
class ChallengeData {
public:
    std::string name;  // the asset's name
    const ChallengeSettings* settings = nullptr;
    int32_t challengeType = 0;
    int32_t objectiveInt = 0;  // the three ...Int fields are authoring aids only
    std::string objective;
    int32_t dynamicInt = 0;
    std::string dynamic;
    int32_t conditionInt = 0;
    std::string condition;
    std::string challengeText;
    std::string challengeDescriptionTerm;
    ChallengeValueType valueType = ChallengeValueType::Normal;
    bool typeIsMultiplier = false;
    bool typeIsAddition = false;
    std::vector<glm::vec3> values{glm::vec3(0.0f)};
    int32_t roundToNearest = 0;
    int32_t minValueX = 0;
    bool exactValue = false;
    bool inARow = false;
    bool canOfferRevive = false;
    bool inOneRun = false;

    // X of row `valuesIndex` for the dynamic value `statValue`. Products and sums that
    // leave the int range stay at its ends.
    int32_t GetValueX(int valuesIndex, int statValue) const;
    // Y of the row given X: 0 (no upper bound) when the row's y is below 1, else X + y.
    int32_t GetValueY(int valuesIndex, int32_t valueX) const;
    int32_t GetValueZ(int valuesIndex) const;
    int GetValueIterationCount() const { return static_cast<int>(values.size()); }
    // challengeText with "{X}", "{Y}" and "{Z}" filled in.
    std::string GetFilteredChallengeText(int32_t valueX, int32_t valueY, int32_t valueZ) const;

    const ChallengeSettings* GetSettings() const { return settings; }
    void SetSettings(const ChallengeSettings* s) { settings = s; }
    int32_t GetChallengeType() const { return challengeType; }
    bool IsDynamic() const { return challengeType != 0; }
    const std::string& GetObjective() const { return objective; }
    const std::string& GetDynamic() const { return dynamic; }
    const std::string& GetCondition() const { return condition; }
    ChallengeValueType GetValueType() const { return valueType; }
    void SetValueType(ChallengeValueType type) { valueType = type; }
    bool IsExactValue() const { return exactValue; }
    bool IsInARow() const { return inARow; }
    bool CanOfferRevive() const { return canOfferRevive; }
    bool InOneRun() const { return inOneRun; }

    // Truncates toward zero into the int range (NaN reads 0).
    static int32_t ToInt(double v);

private:
    const glm::vec3& Row(int valuesIndex) const;
};

}  // namespace Zentrova::Module::Challenge
