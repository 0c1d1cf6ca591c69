#pragma once
#include <functional>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "engine/storage/SaveValue.h"
#include "framework/stats/StatValue.h"

namespace Zentrova::Framework::Stats {

class Stat;

// Writes copies of the statistics from a background thread. Each save is one snapshot
// taken on the main thread; saves handed over one after another are written in that
// order (each waits for the one before), so an older snapshot never lands over a newer
// one. A save that is written keeps nothing: its snapshot and callbacks are let go at
// once. Destroying the worker waits for the saves still under way.
//
// The main thread only copies values and starts the thread; the save system serialises
// the worker's writes with whatever else the main thread saves meanwhile.
class StatSaveWorker {
public:
    // One statistic as it was when the snapshot was taken.
    struct Entry {
        std::string statName;
        StatValue value;
        StatValue averageCount;
        std::vector<StatValue> values;
        std::optional<Engine::DateTime> statDate;
    };
    using Snapshot = std::vector<Entry>;
    // Called on the worker for each statistic as it is written (for the log).
    using WriteNote = std::function<void(const Entry&)>;

    StatSaveWorker() = default;
    ~StatSaveWorker();
    StatSaveWorker(const StatSaveWorker&) = delete;
    StatSaveWorker& operator=(const StatSaveWorker&) = delete;

    static Entry Copy(const Stat& stat);
    // Writes one statistic's keys now, on the calling thread.
    static void Write(const Entry& entry);
    // Writes the whole snapshot as one group, on the calling thread.
    static void WriteAll(const Snapshot& snapshot, const WriteNote& note);

    // Writes the snapshot on a background thread after every save handed over before;
    // `done` then runs on that thread.
    void Enqueue(Snapshot snapshot, WriteNote note, std::function<void()> done);
    // Blocks until every save handed over so far is written.
    void Wait();

private:
    std::shared_future<void> last_;
};

}  // namespace Zentrova::Framework::Stats
