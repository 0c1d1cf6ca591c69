#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Routine.h"
#include "framework/stats/Stat.h"
#include "framework/stats/StatSaveWorker.h"
#include "framework/stats/StatsData.h"
#include "framework/utility/Singleton.h"

namespace Zentrova::Framework::Stats {

// The scene-wide registry of statistics: built from the StatsData asset when the
// manager wakes, each statistic subscribed to its event (and Total and Current ones to
// "Reward" + their name), loaded from and saved to the save system, queried by name.
//
// The subscriptions belong to the manager: they end when it is destroyed, so a
// statistic never outlives the registry that feeds it.
class StatManager : public Utility::Singleton<StatManager> {
public:
    explicit StatManager(std::shared_ptr<StatsData> data = nullptr) : statsData(std::move(data)) {}
    ~StatManager() override;

    std::shared_ptr<StatsData> statsData;
    bool loadStatsOnAwake = true;
    bool saveStatsOnDestroy = true;
    bool LoggingEnabled = false;
    std::string OutOfCurrencyEvent;
    std::map<std::string, std::shared_ptr<Stat>, std::less<>> stats;

    // Null (and, with logging on, "Could not find stat with name ...!") for an unknown name.
    Stat* GetStatFromName(std::string_view statName);
    // The value, or an integer 0 for an unknown name.
    StatValue GetStatValue(std::string_view statName) const;

    // Builds the registry again from the asset and loads every statistic.
    void LoadAllStats();
    // Writes every statistic now, on this thread.
    void SaveAllStats(bool logEverything);
    // After `delay` seconds of game time, SaveAllStatsAsync().
    void SaveAllStatsAsyncDelay(float delay);
    // Copies every statistic now and writes the copy from a background thread, after
    // any save handed over before.
    void SaveAllStatsAsync();
    // Blocks until every save handed to the background is written.
    void WaitForSaves() { worker_.Wait(); }
    // Saves handed to the background, and those whose completion has reached the main
    // thread (counted at the end of a frame).
    int SavesHandedOff() const { return savesHandedOff_; }
    int SavesWritten() const { return savesWritten_; }

    void DeleteStat(const Stat& stat);
    void ApplyStatTestValues(Stat& stat);
    void LogString(std::string_view text) const;

    // Runs on the main thread after each background save (tests, tools).
    std::function<void()> onSaveWritten;

protected:
    void AwakeSingleton() override;
    void OnDestroy() override;

private:
    void LoadStat(Stat& stat);
    void Subscribe(const std::shared_ptr<Stat>& stat);
    void UnsubscribeAll();
    Engine::Routine DelayedSave(float delay);
    void NoteSaveWritten();

    StatSaveWorker worker_;
    int savesHandedOff_ = 0;
    int savesWritten_ = 0;
    bool registered_ = false;
};

}  // namespace Zentrova::Framework::Stats
