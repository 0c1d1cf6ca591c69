/*
 * Turns game events into stored statistics: an event's first argument becomes a typed value, an
 * optional second argument marks it, and the statistic's kind decides how the two combine. OnEvent
 * is the entry point; it filters marked inputs, hands the rest to Apply, then marks progress as
 * changed and announces the update. Rewards and purchases do not touch the value directly but send
 * the statistic's own event again, so they need a live subscription to take effect. The daily
 * reset compares local calendar dates and also removes the stored list. The rest describes how a
 * statistic is read from authored JSON.
 */
#include "framework/stats/Stat.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "engine/core/Fields.h"
#include "engine/core/Log.h"
#include "engine/core/SafeMath.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/GameEventManager.h"
#include "framework/progress/ProgressManager.h"
#include "framework/saving/SaveManager.h"
#include "framework/stats/StatManager.h"
#include "framework/utility/TimeUtility.h"

namespace Zentrova::Framework::Stats {

namespace {

using Events::EventArg;
using Events::GameEventArgs;
using Events::GameEventManager;
using Utility::TimeUtils::TimeUtility;

// The argument's own type picks the kind of the result; the statistic's variableType plays no part
// yet. Any conversion is left to the rule that Apply chooses.
StatValue FromArg(const EventArg& arg) {
    switch (arg.type()) {
        case EventArg::Type::Int:
            return StatValue(arg.AsInt());
        case EventArg::Type::Float:
            return StatValue(arg.AsFloat());
        case EventArg::Type::Bool:
            return StatValue(arg.AsBool());
        case EventArg::Type::Text:
            return StatValue(arg.AsText());
        default:
            return StatValue();  // an object reference is no statistic input
    }
}

// The instant is moved to local time before it is cut down to whole days, so a day changes at
// local midnight. Cutting first would move the boundary to midnight of the unconverted clock.
std::chrono::year_month_day LocalDate(Engine::DateTime instant) {
    return std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(TimeUtility::ToLocal(instant)));
}

// A statistic's value converted to its authored type, for the Top rule.
StatValue AsType(const StatValue& input, StatValueType type) {
    StatValue out;
    switch (type) {
        case StatValueType::Int:
            return StatValue(input.GetInt());
        case StatValueType::Float:
            return StatValue(input.GetFloat());
        case StatValueType::Double:
            return StatValue(input.GetDouble());
        default:
            // Texts, flags and undefined inputs have no numeric conversion here and pass through
            // with their own type.
            out = input;
            return out;
    }
}

}  // namespace

// The mean is taken from the new list, so the move has to come first. Any value set before this
// call is overwritten.
void Stat::SetStatValues(std::vector<StatValue> list) {
    values = std::move(list);
    value = CalculateAverage();
}

StatValue Stat::CalculateAverage() const {
    float sum = 0.0f;
    for (const StatValue& v : values) sum += v.GetFloat();
    // The sum is kept in single precision. The division is a float division, so an empty list
    // yields 0/0 as NaN instead of stopping the program.
    return StatValue(sum / static_cast<float>(values.size()));
}

void Stat::OnEvent(const void*, const GameEventArgs& args) {
    try {
        if (args.Count() == 0) {
            Engine::Log::Error("Event argument at index 0 missing. Value needed.");
        } else {
            bool apply = true;
            // The marker is looked at only when a second argument is there; a lone argument is an
            // ordinary input. A reset code sent to a statistic that is not Current falls through,
            // and its first argument is applied as usual.
            if (args.Count() >= 2) {
                const int32_t marker = args.GetInt(1);
                if (marker == ResetCode && statType == StatType::Current) {
                    value.ResetValue();
                    apply = false;
                } else if (marker == RewardCode && (statType == StatType::Average || statType == StatType::AverageTop ||
                                                    statType == StatType::Current)) {
                    // Total and Top are missing from this condition on purpose of the rule: a
                    // Total must take in rewards and the negative amounts that TrySpendCurrency
                    // sends.
                    apply = false;
                }
            }
            if (apply) {
                const EventArg& first = args.GetArgs()[0];
                if (first.IsNull())
                    Engine::Log::Error("Event argument at index 0 is null. Value needed.");
                else
                    Apply(FromArg(first));
            }
        }
    } catch (const std::exception& e) {
        // A statistic authored for the wrong event must not stop the other subscribers
        // (or the run) at game over: say which one and keep its value.
        Engine::Log::Error("Stat " + statName + " could not use the arguments of \"" + statEvent + "\" (" +
                           args.ArgsToString() + "): " + e.what());
    }
    // These steps stand outside the try block, so they also run after a failed input. They come
    // after the value has changed, so a listener to the update event that reads the statistic sees
    // the new value.
    if (Progress::ProgressManager::InstanceExists()) Progress::ProgressManager::Instance()->SetDirty();
    GameEventManager::Instance().Notify(GetStatUpdateEvent(), args);
}

void Stat::Add(const StatValue& input) {
    StatValue sum = value + input;
    // An undefined sum counts as a mismatch only if both sides held something. When either side is
    // undefined, the result of the addition is stored as it comes.
    if (sum.IsUndefined() && !value.IsUndefined() && !input.IsUndefined()) {
        // Adding values of two kinds gives nothing: keep the balance rather than lose it.
        Engine::Log::Error("Stat " + statName + " holds the " + StatValue::TypeName(value.type) + " value " +
                           value.ToString() + " and cannot add the " + StatValue::TypeName(input.type) + " input " +
                           input.ToString() + "; it keeps its value");
        return;
    }
    value = sum;
}

void Stat::Apply(const StatValue& input) {
    switch (statType) {
        case StatType::Current:
        case StatType::Total:
            Add(input);
            break;
        case StatType::Top:
            // The comparison uses the raw input, but the stored value is converted, so an Int
            // statistic stays Int when a Float sets the record. An equal input changes nothing.
            if (input > value) value = AsType(input, variableType);
            break;
        case StatType::Average: {
            const int32_t n = averageCount.GetInt();
            if (n < 1) averageCount = StatValue(int32_t{1});
            if (variableType != StatValueType::Float) {
                Engine::Log::Warning("Not handling average type that isn't float!");
                break;
            }
            // The first input becomes the mean itself, with the count already set to 1 above.
            // Weighing it against the starting value would pull the mean towards a number that was
            // never an input.
            if (n < 1) {
                value = StatValue(input.GetFloat());
            } else {
                const float count = static_cast<float>(n);
                // Running mean without keeping the inputs: the old mean is weighed by its count.
                // With mean 4 after 1 input, an input of 10 gives (10 + 4 * 1) / 2 = 7, and the
                // count becomes 2.
                value = StatValue((input.GetFloat() + value.GetFloat() * count) / (count + 1.0f));
                averageCount = StatValue(Engine::SafeMath::Add(n, int32_t{1}));
            }
            break;
        }
        case StatType::AverageTop: {
            const float v = input.GetFloat();
            auto ascending = [](const StatValue& a, const StatValue& b) { return a.GetFloat() < b.GetFloat(); };
            if (values.size() < kTopValueCount) {
                values.emplace_back(v);
                std::sort(values.begin(), values.end(), ascending);
            } else if (v > values.front().GetFloat()) {
                values.front() = StatValue(v);
                std::sort(values.begin(), values.end(), ascending);
            }
            value = CalculateAverage();
            break;
        }
    }
}

// The value is not changed here. It changes when the event comes back through OnEvent, so adding
// the reward here as well would count it twice.
void Stat::CallEvent(const void*, const GameEventArgs& args) {
    GameEventManager::Instance().Notify(statEvent, args);
}

bool Stat::CanSpendCurrency(int32_t cost) const {
    return value.GetInt() >= cost;
}

bool Stat::TrySpendCurrency(int32_t cost) {
    if (value.GetInt() < cost) {
        std::string outOfCurrency;
        if (StatManager::InstanceExists()) outOfCurrency = StatManager::Instance()->OutOfCurrencyEvent;
        if (outOfCurrency.empty())
            Engine::Log::Warning("Stat " + statName + " cannot pay " + std::to_string(cost) +
                                 " and no out-of-currency event is set");
        else
            GameEventManager::Instance().Notify(outOfCurrency);
        return false;
    }
    // The cost travels as a negative input, so a Total of 100 paying 30 receives -30 and ends at
    // 70. RewardCode keeps the payment out of averages that listen to the same event.
    GameEventManager::Instance().Notify(statEvent, {Engine::SafeMath::Negate(cost), RewardCode});
    return true;
}

// Despite its name this changes state: it may set the date, clear the list and reset the value.
// Calling it again on the same day returns false.
bool Stat::IsExpired() {
    if (statResetPeriod != StatResetPeriod::Daily) return false;
    const Engine::DateTime now = TimeUtility::Now();
    if (statDate && !Engine::ToClock(*statDate)) {
        // No moment the game could have written: as if none was stored.
        Engine::SafeMath::WarnOnce(statName + "Date", "Stored date of stat " + statName +
                                                          " lies outside what the clock can hold; taken as absent");
        statDate.reset();
    }
    if (!statDate) {
        // Without a date there is nothing to compare, so counting starts today and the current
        // value is kept.
        statDate = now;
        return false;
    }
    // The whole calendar date: a day of the year alone would keep last year's value.
    if (LocalDate(*statDate) == LocalDate(now)) return false;
    // Dates are compared for being different, not for elapsed time: 23:50 and 00:10 the next day
    // are twenty minutes apart and still reset. A clock set back to an earlier day resets too.
    statDate = now;
    values.clear();
    // The list saves nothing when empty, so the stored one would come back at the next
    // start: remove it now.
    Saving::SaveManager::Delete(statName + "Values");
    Saving::SaveManager::Delete(statName + "ValuesType");
    // A statistic with no authored type is restarted as Int, so its value does not stay undefined.
    value.SetType(variableType == StatValueType::Undefined ? StatValueType::Int : variableType);
    return true;
}

namespace {

// {"type": "Int", "value": 5}: the value read as its type says.
void ReadTestValue(const Engine::JsonReader& r, Stat& stat, const Engine::FieldContext& ctx) {
    for (const auto& [key, value] : r.Members())
        if (key != "type" && key != "value") r.Fail(key, "one of the fields type, value", "an unknown key");
    // The type is read before the value because it selects which accessor reads the value. With no
    // value given, or with type Undefined, the test value stays undefined.
    StatValueType type = StatValueType::Undefined;
    Engine::FieldValue<StatValueType>::Read(r.At("type"), type, ctx);
    StatValue out;
    if (r.Has("value")) {
        const Engine::JsonReader v = r.At("value");
        switch (type) {
            case StatValueType::Int:
                out = StatValue(v.AsInt());
                break;
            case StatValueType::Float:
                out = StatValue(v.AsFloat());
                break;
            case StatValueType::Double:
                out = StatValue(v.AsDouble());
                break;
            case StatValueType::Bool:
                out = StatValue(v.AsBool());
                break;
            case StatValueType::String:
                out = StatValue(v.AsString());
                break;
            default:
                break;
        }
    }
    stat.testValue = out;
}

}  // namespace

const Engine::Fields<Stat>& Stat::AuthoredFields() {
    using Engine::NonEmpty;
    using Engine::Required;
    // The table is built once, on the first call, and the returned reference stays valid
    // afterwards. testValue needs a custom reader because its value can be read only once the type
    // next to it is known.
    static const Engine::Fields<Stat> fields =
        Engine::Fields<Stat>()
            .Add("statName", &Stat::statName, Required(), NonEmpty())
            .Add("statEvent", &Stat::statEvent, Required(), NonEmpty())
            .Add("statType", &Stat::statType, Required())
            .Add("variableType", &Stat::variableType, Required())
            .Add("statResetPeriod", &Stat::statResetPeriod)
            .Add("statEventIndex", &Stat::statEventIndex)
            .Custom("testValue", [](const Engine::JsonReader& v, Stat& s, const Engine::FieldContext& ctx) {
                ReadTestValue(v, s, ctx);
            });
    return fields;
}

}  // namespace Zentrova::Framework::Stats
