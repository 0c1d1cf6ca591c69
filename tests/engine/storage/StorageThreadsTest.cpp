/*
 * Uses one Storage from two threads at once and checks that their writes neither tear nor mix. In
 * the first test batches, single writes and transactions overlap; in the second a transaction is
 * held open while another thread tries to write. The workers report through atomic flags, and the
 * main thread joins them before it checks the final values.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "engine/storage/Transaction.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

// The statistics save runs on a worker while the main thread keeps writing settings.
TEST(ThreadsStorage, WorkerSavesWhileTheMainThreadWrites) {
    TempFolder dir;
    auto storage = Engine::Storage::Open(dir.Path());
    constexpr int kRounds = 40;
    constexpr int kStats = 50;
    // Starts true and is only ever set to false, so a failure in any round is still visible after
    // the join.
    std::atomic<bool> workerOk{true};

    std::thread worker([&] {
        for (int round = 1; round <= kRounds; ++round) {
            std::vector<Engine::SaveFile::Entry> batch;
            for (int i = 0; i < kStats; ++i) batch.emplace_back("Stat" + std::to_string(i) + "Value", int32_t{round});
            if (!storage->Saves().SaveBatch(batch)) workerOk = false;
            if (!storage->Saves().SaveInt("WorkerRound", round)) workerOk = false;
            // A batch is never seen half written.
            auto all = storage->Saves().Snapshot();
            // -1 means that no statistic has been seen yet; it cannot clash with a real value
            // because rounds start at 1. In round 7, for example, all the Stat keys must read 7.
            int32_t first = -1;
            for (const auto& [key, value] : all) {
                // rfind with position 0 tests for a prefix. It skips WorkerRound and the keys of
                // any other kind.
                if (key.rfind("Stat", 0) != 0) continue;
                int32_t v = std::get<int32_t>(value);
                if (first < 0) first = v;
                if (v != first) workerOk = false;
            }
        }
    });

    for (int i = 1; i <= 400; ++i) {
        ASSERT_TRUE(storage->Settings().SetInt("PPScore", i));
        ASSERT_EQ(storage->Settings().GetInt("PPScore"), i);
        // True at 50, 100 and so on up to 400, so the last group leaves 400 in both of its keys,
        // as checked at the end.
        if (i % 50 == 0) {
            Engine::Transaction group(storage->Db());
            storage->Settings().SetInt("DayPlayCount", i);
            storage->Settings().SetString("PPTodayTime", std::to_string(i));
            ASSERT_TRUE(group.Commit());
        }
        // Read just to overlap with the worker's writes. The key may not exist yet in the first
        // passes, so the result is not checked.
        storage->Saves().Load("WorkerRound");
    }
    worker.join();

    EXPECT_TRUE(workerOk);
    EXPECT_EQ(storage->Saves().LoadInt("WorkerRound"), kRounds);
    for (int i = 0; i < kStats; ++i) EXPECT_EQ(storage->Saves().LoadInt("Stat" + std::to_string(i) + "Value"), kRounds);
    EXPECT_EQ(storage->Settings().GetInt("PPScore"), 400);
    EXPECT_EQ(storage->Settings().GetInt("DayPlayCount"), 400);
    EXPECT_EQ(storage->Settings().GetString("PPTodayTime"), "400");
}

// Another thread's write waits for an open group instead of joining it, so rolling the
// group back cannot take the other thread's write with it.
TEST(ThreadsStorage, AnotherThreadsWriteIsNotPartOfMyTransaction) {
    auto storage = Engine::Storage::OpenInMemory();
    std::atomic<bool> workerDone{false};
    // Declared outside the block so that the join can come after the rollback. Joining while the
    // group is open would wait forever, since the worker's write is itself waiting for the group
    // to end.
    std::thread worker;
    {
        Engine::Transaction group(storage->Db());
        worker = std::thread([&] {
            storage->Saves().SaveInt("fromWorker", 1);
            workerDone = true;
        });
        storage->Saves().SaveInt("fromMain", 1);
        // Gives the worker time to reach its write. A slow start cannot fail the check, because
        // the flag is set only after that write returns.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(workerDone);
    }  // rolled back
    worker.join();
    EXPECT_TRUE(storage->Saves().Exists("fromWorker"));
    EXPECT_FALSE(storage->Saves().Exists("fromMain"));
}

}  // namespace
