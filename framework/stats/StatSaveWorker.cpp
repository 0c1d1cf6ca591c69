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

namespace {

// One save handed over. It lets go of everything it holds as soon as it has run:
// the next job keeps only this job's future, so a finished save keeps no
// snapshot, no callbacks and no link to the saves before it.
struct SaveJob {
    std::shared_future<void> previous;
    Engine::Storage* store = nullptr;  // the store of the scene that asked, named on the main thread
    StatSaveWorker::Snapshot snapshot;
    StatSaveWorker::WriteNote note;
    std::function<void()> done;

    void Run() {
        if (previous.valid()) previous.wait();
        previous = {};
        {
            Engine::Storage::ThreadScope scope(*store);
            try {
                StatSaveWorker::WriteAll(snapshot, note);
            } catch (const std::exception& e) {
                Engine::Log::Error(std::string("Saving the stats failed: ") + e.what());
            }
        }
        StatSaveWorker::Snapshot().swap(snapshot);
        note = nullptr;
        std::function<void()> finish = std::move(done);
        done = nullptr;
        if (finish) finish();
    }
};

}  // namespace

void StatSaveWorker::Enqueue(Snapshot snapshot, WriteNote note, std::function<void()> done) {
    // Shared, so the snapshot is not copied again and is still there if no thread starts.
    auto job = std::make_shared<SaveJob>(
        SaveJob{last_, &Engine::Storage::Current(), std::move(snapshot), std::move(note), std::move(done)});
    try {
        last_ = std::async(std::launch::async, [job] { job->Run(); }).share();
    } catch (const std::system_error& e) {
        // No thread to be had: a late save is better than a lost one.
        Engine::Log::Warning(std::string("No thread for the stats save (") + e.what() + "); saving now");
        job->Run();
    }
}

void StatSaveWorker::Wait() {
    if (last_.valid()) last_.wait();
}

}  // namespace Zentrova::Framework::Stats
