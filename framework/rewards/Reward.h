#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/rewards/RewardType.h"

namespace Engine {
class ContentErrors;
class JsonReader;
template <class T>
class Fields;
}  // namespace Engine

namespace Zentrova::Framework::Rewards {

// Something the player earns (coins, a character, a character category), authored in
// content/rewards/. Its value is fixed (`intValue`) or drawn from minValue..maxValue in
// steps of roundTo.
class Reward {
public:
    RewardType rewardType;
    int32_t rewardEventInt = 0;
    std::string name;
    std::string rewardTerm;
    int32_t selectionIndex = 0;
    bool isFixed = true;
    bool isOrdered = false;
    int32_t intValue = 0;
    int32_t minValue = 0;
    int32_t maxValue = 0;
    int32_t roundTo = 0;
    bool boolValue = false;
    std::vector<int32_t> intListValue;

    // The reward granted last.
    static std::optional<Reward> LastReward;

    // intValue when fixed, else a fresh draw from the range.
    int32_t GetValue() const;
    // roundTo 0: uniform in [min, max) (min when they are equal). Otherwise roundTo times
    // a uniform integer in [lo, hi), lo = round(min / roundTo + 0.5) and
    // hi = round(max / roundTo - 0.5) in 32-bit floats with halves to even: 10..50 in
    // steps of 10 gives 20 or 30.
    static int32_t RandomRewardValue(int32_t min, int32_t max, int32_t roundTo);
    // Uniform in [minValue, maxValue], both ends included.
    int32_t GetValueFromRange() const;
    // Down to a multiple of roundTo (toward zero); as is when roundTo <= 0.
    int32_t RoundValue(int32_t value) const;
    // What a panel shows: nothing, a time ("1:02:05"), an enum text, the value, or the
    // rounded range ("10-55").
    std::string GetValueString() const;
    const std::string& GetRewardType() const { return rewardType.RewardTypeString(); }
    static const std::vector<std::string>& GetRewardTypeStrings() { return RewardType::GetRewardTypes(); }
    // Notifies "RewardTotal" + kind with (intValue, RewardCode), then lets the kind act.
    void GrantReward() const;

    static const Engine::Fields<Reward>& AuthoredFields();
    // Nothing when the reward is wrong; each problem is a line in `errors` naming the
    // file and path. The kind's flags are copied in (SetFlags).
    static std::optional<Reward> FromJson(const Engine::JsonReader& reader, Engine::ContentErrors& errors);
};

}  // namespace Zentrova::Framework::Rewards
