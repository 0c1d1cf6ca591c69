/*
 * Owns the set of live statistics by name, connects them to the event bus, and moves them between
 * memory and the save store. Loading clears the old subscriptions, then registers, subscribes and
 * loads each authored statistic in turn. Saving first copies the statistics into a snapshot, which
 * is written either at once or by a worker that reports back through the main-thread queue.
 * Shutdown waits for that worker before it writes a last time.
 */
#include "framework/stats/StatManager.h"

#include <algorithm>

#include <exception>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Object.h"
#include "engine/core/SafeMath.h"
#include "framework/events/GameEventManager.h"
#include "framework/events/Handler.h"
#include "framework/saving/SaveManager.h"

namespace Zentrova::Framework::Stats {

namespace {

using Events::GameEventArgs;
using Events::GameEventManager;
using Events::Handler;

// Handlers are identified by owner and name, so the prefix and the statistic's name together form
// the key. Two statistics listening to one event need different names here, and UnsubscribeAll
// must build exactly the same ones.
const std::string kOnEvent = "Stat.OnEvent/";
const std::string kCallEvent = "Stat.CallEvent/";

// Subscribe and UnsubscribeAll both ask this, so a statistic's type must not change between them,
// or its reward handler would stay on the bus.
bool TakesRewards(const Stat& stat) {
    return stat.statType == StatType::Total || stat.statType == StatType::Current;
}

// Whether `v` can be read as `type` (an Undefined value reads as anything): what a
// statistic of that type does with its value, and what the screens read of it.
bool ReadsAs(const StatValue& v, StatValueType type) {
    if (v.IsUndefined() || type == StatValueType::Undefined) return true;
    switch (type) {
        case StatValueType::Int:
        case StatValueType::Float:
            // Int and Float stand in for each other, so a stored Int 5 suits a Float statistic. A
            // stored Double does not suit either of them.
            return v.type == StatValueType::Int || v.type == StatValueType::Float;
        case StatValueType::Double:
            return v.IsNumeric();
        default:
            return v.type == type;
    }
}

// A stored value of a kind the statistic cannot use (a flag where coins are counted:
// an edited store) would stop it for good; it starts again from its default instead.
StatValue Usable(StatValue v, StatValueType type, const std::string& key) {
    if (ReadsAs(v, type)) return v;
    Engine::SafeMath::WarnOnce(key, "Stored " + key + " holds a " + StatValue::TypeName(v.type) + " value, not " +
                                        StatValue::TypeName(type) + "; using the default");
    // The undefined result is a signal to the caller: LoadAllStats later gives such a value the
    // statistic's authored type.
    return StatValue();
}

}  // namespace

StatManager::~StatManager() {
    // A save under way finishes before the values it reads from storage go away.
    worker_.Wait();
}

void StatManager::AwakeSingleton() {
    registered_ = true;
    if (loadStatsOnAwake) LoadAllStats();
}

void StatManager::OnDestroy() {
    // An older snapshot still being written could otherwise land after the final save and replace
    // newer values.
    worker_.Wait();
    // Only the registered manager loaded the statistics; a second one has nothing to save.
    if (registered_ && saveStatsOnDestroy) SaveAllStats(true);
}

void StatManager::LogString(std::string_view text) const {
    if (LoggingEnabled) Engine::Log::Info(text);
}

// The pointer is borrowed, not owned. Reloading clears the map, so look the statistic up again
// instead of keeping the pointer.
Stat* StatManager::GetStatFromName(std::string_view statName) {
    auto it = stats.find(statName);
    if (it != stats.end()) return it->second.get();
    LogString("Could not find stat with name " + std::string(statName) + "!");
    return nullptr;
}

StatValue StatManager::GetStatValue(std::string_view statName) const {
    auto it = stats.find(statName);
    // An unknown name reads as Int 0, the same as a statistic that stands at zero. Use
    // GetStatFromName where the difference matters.
    return it != stats.end() ? it->second->value : StatValue(int32_t{0});
}

void StatManager::Subscribe(const std::shared_ptr<Stat>& stat) {
    auto& bus = GameEventManager::Instance();
    // The bus holds the handlers, so they capture a weak reference: a subscription does not keep a
    // statistic alive, and an event that arrives after it is gone does nothing.
    std::weak_ptr<Stat> weak = stat;
    bus.Subscribe(stat->statEvent, Handler::Named(this, kOnEvent + stat->statName,
                                                  [weak](const void* sender, const GameEventArgs& args) {
                                                      if (auto s = weak.lock()) s->OnEvent(sender, args);
                                                  }));
    if (TakesRewards(*stat))
        bus.Subscribe(
            std::string(Events::EventNames::RewardPrefix) + stat->statName,
            Handler::Named(this, kCallEvent + stat->statName, [weak](const void* sender, const GameEventArgs& args) {
                if (auto s = weak.lock()) s->CallEvent(sender, args);
            }));
}

void StatManager::UnsubscribeAll() {
    if (!GameEventManager::InstanceExists()) return;
    auto& bus = GameEventManager::Instance();
    for (const auto& [name, stat] : stats) {
        // The empty function is enough because the owner and name identify the handler. The names
        // come from the map, so this has to run before the map is cleared.
        bus.Unsubscribe(stat->statEvent, Handler::Named(this, kOnEvent + name, {}));
        if (TakesRewards(*stat))
            bus.Unsubscribe(std::string(Events::EventNames::RewardPrefix) + name,
                            Handler::Named(this, kCallEvent + name, {}));
    }
}

void StatManager::LoadAllStats() {
    // Loading again must not feed every statistic twice from one event.
    UnsubscribeAll();
    stats.clear();
    if (!statsData) {
        Engine::Log::Warning("No StatsData assigned to StatManager!");
        return;
    }
    for (const std::shared_ptr<Stat>& stat : statsData->stats) {
        if (!stat) continue;
        // The first statistic with a name wins. The name is also the prefix of the storage keys
        // and part of the handler key, so two of the same name would share both.
        if (stats.count(stat->statName)) {
            Engine::Log::Warning("Duplicate stat name " + stat->statName + " found!");
            continue;
        }
        LogString("StatManager: Added stat " + stat->statName);
        stats.emplace(stat->statName, stat);
        // Registering and subscribing come before the load, so a statistic whose load throws still
        // exists and counts from its events. The catch lets the remaining ones load.
        Subscribe(stat);
        try {
            LoadStat(*stat);
        } catch (const std::exception& e) {
            Engine::Log::Error("Exception thrown while trying to load stats!");
            Engine::Log::Error(std::string("  ") + stat->statName + ": " + e.what());
        }
        // Covers a first start with nothing stored as well as a stored value that was rejected:
        // the statistic still gets its authored type.
        if (stat->value.IsUndefined()) stat->value.SetType(stat->variableType);
    }
    OutOfCurrencyEvent = statsData->OutOfCurrencyEvent;
}

void StatManager::LoadStat(Stat& stat) {
    // The name prefixes all keys: a statistic named Coins uses CoinsValues, CoinsValue,
    // CoinsAverageCount and CoinsDate. A renamed statistic therefore no longer finds its old data.
    const std::string& s = stat.statName;
    stat.values = StatValue::LoadArray(s + "Values").value_or(std::vector<StatValue>{});
    // Only numbers are averaged: a stored list of texts or flags (a damaged or edited
    // store) would fail the mean and, with it, the load of the statistic's own value.
    if (!std::all_of(stat.values.begin(), stat.values.end(), [](const StatValue& v) {
            return v.type == StatValueType::Int || v.type == StatValueType::Float;
        })) {
        Engine::SafeMath::WarnOnce(s + "Values",
                                   "Stored list of stat " + s + " holds values that are not numbers; dropped");
        stat.values.clear();
    }
    stat.value = stat.CalculateAverage();
    stat.value = Usable(StatValue::Load(s + "Value"), stat.variableType, s + "Value");
    LogString("Loaded stat " + s + " with value " + stat.value.ToString());
    stat.averageCount = Usable(StatValue::Load(s + "AverageCount"), StatValueType::Int, s + "AverageCount");
    stat.statDate = Saving::SaveManager::Load<Engine::DateTime>(s + "Date");
    // This has to be last. It compares the date just loaded and clears the list and value just
    // loaded; run earlier, it would have its reset overwritten by the stored data.
    if (stat.statResetPeriod != StatResetPeriod::Never) stat.IsExpired();
}

void StatManager::SaveAllStats(bool logEverything) {
    StatSaveWorker::Snapshot snapshot;
    snapshot.reserve(stats.size());
    for (const auto& [name, stat] : stats) snapshot.push_back(StatSaveWorker::Copy(*stat));
    // Writes without handing the snapshot to the worker, which is what OnDestroy needs. A line is
    // logged only if both logEverything and LoggingEnabled are set.
    StatSaveWorker::WriteAll(snapshot, [this, logEverything](const StatSaveWorker::Entry& e) {
        if (logEverything) LogString("Saving stat " + e.statName + " with value " + e.value.ToString());
    });
}

void StatManager::SaveAllStatsAsyncDelay(float delay) {
    StartRoutine(DelayedSave(delay));
}

Engine::Routine StatManager::DelayedSave(float delay) {
    // The snapshot is taken after the wait, so changes made during the delay are part of the save.
    co_await Engine::WaitSeconds{delay};
    SaveAllStatsAsync();
}

void StatManager::SaveAllStatsAsync() {
    // Copying here lets events go on changing the statistics while the worker writes the state of
    // this moment.
    StatSaveWorker::Snapshot snapshot;
    snapshot.reserve(stats.size());
    for (const auto& [name, stat] : stats) snapshot.push_back(StatSaveWorker::Copy(*stat));
    // Counted before the worker gets the snapshot, so the number written cannot overtake the
    // number handed off.
    ++savesHandedOff_;
    // The worker reads only its copy and this flag, never the manager itself.
    const bool logging = LoggingEnabled;
    Engine::Weak<StatManager> self(this);
    worker_.Enqueue(
        std::move(snapshot),
        [logging](const StatSaveWorker::Entry& e) {
            if (logging) Engine::Log::Info("Saving stat " + e.statName + " with value " + e.value.ToString());
        },
        [self] {
            // The completion is posted to the main thread, and the manager is looked up only
            // there. If it has been destroyed in the meantime, the weak reference gives null and
            // the note is dropped.
            Engine::MainThreadQueue::Main().Post([self] {
                if (StatManager* manager = self.Get()) manager->NoteSaveWritten();
            });
        });
}

void StatManager::NoteSaveWritten() {
    // The count goes up before the callback, so a listener already sees this save included. With
    // two handed off and one written, one is still outstanding.
    ++savesWritten_;
    if (onSaveWritten) onSaveWritten();
}

// Removes the stored copy only. The statistic in memory keeps its value, and the next save writes
// it again.
void StatManager::DeleteStat(const Stat& stat) {
    using Saving::SaveManager;
    const std::string& s = stat.statName;
    SaveManager::Delete(s + "ValuesType");
    SaveManager::Delete(s + "Values");
    SaveManager::Delete(s + "Value");
    SaveManager::Delete(s + "AverageCount");
    SaveManager::Delete(s + "Date");
}

void StatManager::ApplyStatTestValues(Stat& stat) {
    stat.value = stat.testValue;
    // For the averaging kinds the list is filled with ten copies, so that list and value agree. A
    // test value of Int 5 then ends as the Float mean 5.
    if (stat.statType == StatType::Average || stat.statType == StatType::AverageTop)
        stat.SetStatValues(std::vector<StatValue>(Stat::kTopValueCount, stat.testValue));
}

}  // namespace Zentrova::Framework::Stats
