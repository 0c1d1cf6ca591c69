#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/SaveValue.h"
#include "framework/stats/StatType.h"
#include "framework/stats/StatValue.h"

namespace Engine {
template <class T>
class Fields;
}

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Framework::Stats {

// One named, stored statistic that keeps itself up to date from one game event.
//
// Inputs are the event's first argument. A second integer argument may mark the input:
// ResetCode resets a Current statistic; RewardCode marks a reward or a purchase, which
// Average, AverageTop and Current statistics leave out. After every event, handled or
// not, the statistic notifies its event name + "Update" with the same arguments.
class Stat {
public:
    static constexpr int32_t ResetCode = 878565631;
    static constexpr int32_t RewardCode = 492876847;
    // How many of the highest inputs an AverageTop statistic keeps.
    static constexpr size_t kTopValueCount = 10;

    // Authored.
    int32_t statEventIndex = 0;
    std::string statEvent;
    std::string statName;
    StatType statType = StatType::Total;
    StatValueType variableType = StatValueType::Int;
    StatResetPeriod statResetPeriod = StatResetPeriod::Never;
    StatValue testValue;

    // {"statName", "statEvent", "statType", "variableType", "statResetPeriod",
    //  "statEventIndex", "testValue": {"type": "Int", "value": 5}}; types by name.
    static const Engine::Fields<Stat>& AuthoredFields();

    // Runtime.
    std::optional<Engine::DateTime> statDate;
    std::vector<StatValue> values;  // AverageTop: the kept inputs, ascending
    StatValue averageCount;         // Average: how many inputs it has absorbed
    StatValue value;

    const std::string& GetStatEvent() const { return statEvent; }
    const std::string& GetStatName() const { return statName; }
    StatResetPeriod GetStatResetPeriod() const { return statResetPeriod; }
    StatType GetStatType() const { return statType; }
    const std::vector<StatValue>& GetStatValues() const { return values; }
    const std::optional<Engine::DateTime>& GetStatDate() const { return statDate; }
    const StatValue& GetStatTestValue() const { return testValue; }
    const StatValue& GetStatAVG() const { return averageCount; }
    const StatValue& GetStatValue() const { return value; }
    std::string GetStatUpdateEvent() const { return statEvent + "Update"; }

    void SetStatValue(const StatValue& v) { value = v; }
    void SetStatAVG(const StatValue& v) { averageCount = v; }
    void SetStatDate(Engine::DateTime date) { statDate = date; }
    // Also sets the value to the mean of the list.
    void SetStatValues(std::vector<StatValue> list);

    // The handler of statEvent.
    void OnEvent(const void* sender, const Events::GameEventArgs& args);
    // The handler of "Reward" + statName: passes the reward on as statEvent.
    void CallEvent(const void* sender, const Events::GameEventArgs& args);

    bool CanSpendCurrency(int32_t cost) const;
    // False (after notifying the manager's out-of-currency event with no arguments) when
    // the balance is below the cost; otherwise notifies statEvent with (-cost,
    // RewardCode), which the statistic applies through its own subscription.
    bool TrySpendCurrency(int32_t cost);

    // The daily reset: true when the stored date lies on another calendar day, after
    // starting the statistic again (zero of its own type, an empty list whose stored
    // copy is deleted, today's date). The count of averaged inputs is kept.
    bool IsExpired();
    bool IsTemporary() const { return statResetPeriod != StatResetPeriod::Never; }
    // The mean of `values` as a Float (NaN for an empty list).
    StatValue CalculateAverage() const;

private:
    void Apply(const StatValue& input);
    void Add(const StatValue& input);
};

}  // namespace Zentrova::Framework::Stats
