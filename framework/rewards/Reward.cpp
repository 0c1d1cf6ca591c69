/*
 * Draws a reward's amount, turns it into display text, and announces and grants it. FromJson fills
 * a record through AuthoredFields and then sets the flags of its kind, which the display text
 * depends on. GetValue and GetValueFromRange return a number without storing it, whereas the
 * announced event carries intValue, so a drawn amount counts there only once it has been written
 * to intValue. LastReward is shared by all rewards and holds a copy of the latest one granted.
 */
#include "framework/rewards/Reward.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/core/Content.h"
#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SafeMath.h"
#include "framework/events/GameEventManager.h"
#include "framework/stats/Stat.h"

namespace Zentrova::Framework::Rewards {

std::optional<Reward> Reward::LastReward;

namespace {

// Halves go to the even neighbour (the default rounding mode).
int32_t RoundHalfEven(float v) {
    const float r = std::nearbyintf(v);
    // Casting an out-of-range float to an integer is undefined, so the limits are tested first.
    // The negated form also catches NaN, which becomes the minimum. The upper test uses 2147483648
    // because INT32_MAX has no exact float.
    if (!(r > -2147483648.0f)) return std::numeric_limits<int32_t>::min();
    if (!(r < 2147483648.0f)) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(r);
}

std::string TwoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

}  // namespace

int32_t Reward::GetValue() const {
    return isFixed ? intValue : RandomRewardValue(minValue, maxValue, roundTo);
}

int32_t Reward::RandomRewardValue(int32_t min, int32_t max, int32_t roundTo) {
    Engine::Random& random = Engine::Random::Global();
    // Without a step the draw is direct, and max itself is excluded.
    if (roundTo == 0) return random.Range(min, max);
    const float step = static_cast<float>(roundTo);
    // Draws a number of steps and multiplies it back, so the result is a multiple of roundTo. For
    // 12 to 58 in tens, lo is round(1.7) = 2 and hi is round(5.3) = 5; the exclusive end leaves 2
    // to 4, that is 20, 30 or 40.
    const int32_t lo = RoundHalfEven(static_cast<float>(min) / step + 0.5f);
    const int32_t hi = RoundHalfEven(static_cast<float>(max) / step - 0.5f);
    // Authored ends near the limits of the range round past them as floats.
    return Engine::SafeMath::Mul(roundTo, random.Range(lo, hi));
}

// Includes maxValue, unlike RandomRewardValue, and ignores isFixed and roundTo. A reversed range
// gives minValue.
int32_t Reward::GetValueFromRange() const {
    if (maxValue < minValue) return minValue;
    if (maxValue == std::numeric_limits<int32_t>::max()) {
        // The end of Range is exclusive and max + 1 does not exist.
        const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxValue) - minValue) + 1;
        // span needs 64 bits: with minValue at INT32_MIN it is 2^32, which would wrap to 0 in 32
        // bits and make the modulo divide by zero.
        return static_cast<int32_t>(minValue + static_cast<int64_t>(Engine::Random::Global().NextU32() % span));
    }
    return Engine::Random::Global().Range(minValue, maxValue + 1);
}

int32_t Reward::RoundValue(int32_t value) const {
    if (roundTo <= 0) return value;
    // Integer division cuts towards zero: in steps of 5, 17 becomes 15 and -17 becomes -15.
    return roundTo * (value / roundTo);
}

// The flags are tested in order and the first match wins: nothing, then time, then enum text, then
// plain number or range.
std::string Reward::GetValueString() const {
    using F = RewardType::TypeFlags;
    const F kind = RewardType::GetFlags(rewardType.rewardType);
    if (HasFlag(kind, F::ShowNothing)) return "";
    if (HasFlag(kind, F::ShowAsTime)) {
        // A negative span would read "-1:-15": show an expired time as 0:00.
        const int32_t total = intValue > 0 ? intValue : 0;
        // 3725 seconds read "1:02:05", while 75 read "1:15" because the hour is dropped when it is
        // 0.
        const int h = (total / 3600) % 24, m = (total / 60) % 60, s = total % 60;
        if (h <= 0) return std::to_string(m) + ":" + TwoDigits(s);
        return std::to_string(h) + ":" + TwoDigits(m) + ":" + TwoDigits(s);
    }
    if (HasFlag(kind, F::ShowAsEnum) && !rewardType.enumString.empty()) {
        if (intValue >= 0 && intValue < static_cast<int32_t>(rewardType.enumString.size()))
            return rewardType.enumString[static_cast<size_t>(intValue)];
        Engine::Log::Warning("Reward " + name + " has the value " + std::to_string(intValue) + " but only " +
                             std::to_string(rewardType.enumString.size()) + " texts to show");
        return std::to_string(intValue);
    }
    // This test reads the flag stored in the record, not the one looked up above, so SetFlags()
    // has to have run. A range of 12 to 58 with roundTo 10 shows as "10-50".
    if (isFixed || !HasFlag(rewardType.flag, F::AllowRanges)) return std::to_string(intValue);
    return std::to_string(RoundValue(minValue)) + "-" + std::to_string(RoundValue(maxValue));
}

void Reward::GrantReward() const {
    // Stored before the event goes out, so that a listener reading LastReward during Notify finds
    // this reward.
    LastReward = *this;
    const std::string& kindName = rewardType.rewardType;
    Events::GameEventManager::Instance().Notify(std::string(Events::EventNames::RewardTotalPrefix) + kindName,
                                                {intValue, Stats::Stat::RewardCode});
    // Looked up after the announcement, so a kind that cannot be created has still been announced
    // and only its own grant step is skipped.
    std::unique_ptr<RewardType> kind = RewardType::GetRewardTypeFromName(kindName);
    if (!kind) {
        Engine::Log::Error("Reward " + name + " was announced but its kind \"" + kindName + "\" cannot grant it");
        return;
    }
    kind->GrantReward(*this);
}

const Engine::Fields<Reward>& Reward::AuthoredFields() {
    // Built once, on the first call, and shared by later loads.
    static const Engine::Fields<Reward> fields =
        Engine::Fields<Reward>()
            .Add("name", &Reward::name, Engine::Required())
            .Custom(
                "rewardType",
                [](const Engine::JsonReader& v, Reward& r, const Engine::FieldContext&) {
                    r.rewardType.rewardType = v.AsString();
                    if (r.rewardType.rewardType.empty()) v.FailHere("the name of a reward kind");
                },
                "the name of a reward kind")
            .Custom("rewardInt", [](const Engine::JsonReader& v, Reward& r,
                                    const Engine::FieldContext&) { r.rewardType.rewardInt = v.AsInt(); })
            .Add("rewardTerm", &Reward::rewardTerm)
            .Add("isFixed", &Reward::isFixed)
            .Add("isOrdered", &Reward::isOrdered)
            .Add("intValue", &Reward::intValue)
            .Add("minValue", &Reward::minValue)
            .Add("maxValue", &Reward::maxValue)
            .Add("roundTo", &Reward::roundTo, Engine::AtLeast(0))
            .Add("boolValue", &Reward::boolValue)
            .Add("intListValue", &Reward::intListValue)
            .Rule("maxValue", [](const Reward& r) -> std::optional<std::string> {
                // GetValue does not use the range of a fixed reward, so its ends are not compared.
                if (r.isFixed || r.maxValue >= r.minValue) return std::nullopt;
                return "at least minValue (" + std::to_string(r.minValue) + ")";
            });
    return fields;
}

std::optional<Reward> Reward::FromJson(const Engine::JsonReader& r, Engine::ContentErrors& errors) {
    Reward out;
    // A record that fails a field or rule is dropped whole, and the reasons are left in errors for
    // the caller.
    if (!AuthoredFields().Apply(r, out, errors)) return std::nullopt;
    // The kind's flags decide how the value is shown. A kind that a later module
    // registers is not known yet: call SetFlags() on the record once it is.
    out.rewardType.SetFlags();
    return out;
}

}  // namespace Zentrova::Framework::Rewards
