#include "framework/stats/StatSaveWorker.h"

#include <exception>
#include <memory>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/storage/Transaction.h"
#include "framework/saving/SaveManager.h"
#include "framework/stats/Stat.h"

namespace Zentrova::Framework::Stats {

StatSaveWorker::~StatSaveWorker() {
    Wait();
}

StatSaveWorker::Entry StatSaveWorker::Copy(const Stat& stat) {
    return Entry{stat.statName, stat.value, stat.averageCount, stat.values, stat.statDate};
}

void StatSaveWorker::Write(const Entry& e) {
    StatValue::Save(e.value, e.statName + "Value");
    StatValue::Save(e.averageCount, e.statName + "AverageCount");
    StatValue::SaveArray(e.values, e.statName + "Values");
    if (e.statDate) Saving::SaveManager::Save(*e.statDate, e.statName + "Date");
}

void StatSaveWorker::WriteAll(const Snapshot& snapshot, const WriteNote& note) {
    // One commit for all of them: a crash mid-save leaves the previous set whole, and
    // one commit costs far less than one per key.
    Engine::Transaction group(Engine::Storage::Current().Db());
    for (const Entry& e : snapshot) {
        if (note) note(e);
        Write(e);
    }
    if (group.Active()) group.Commit();
}

void StatSaveWorker::Enqueue(Snapshot snapshot, WriteNote note, std::function<void()> done) {
    // The worker writes to the store of the scene that asked, named here on the main thread.
    auto job = [previous = last_, store = &Engine::Storage::Current(), snapshot = std::move(snapshot),
                note = std::move(note), done = std::move(done)] {
        if (previous.valid()) previous.wait();
        Engine::Storage::ThreadScope scope(*store);
        try {
            WriteAll(snapshot, note);
        } catch (const std::exception& e) {
            Engine::Log::Error(std::string("Saving the stats failed: ") + e.what());
        }
        if (done) done();
    };
    // Shared, so the snapshot is not copied again and is still there if no thread starts.
    auto task = std::make_shared<decltype(job)>(std::move(job));
    try {
        last_ = std::async(std::launch::async, [task] { (*task)(); }).share();
    } catch (const std::system_error& e) {
        // No thread to be had: a late save is better than a lost one.
        Engine::Log::Warning(std::string("No thread for the stats save (") + e.what() + "); saving now");
        (*task)();
    }
}

void StatSaveWorker::Wait() {
    if (last_.valid()) last_.wait();
}

}  // namespace Zentrova::Framework::Stats
