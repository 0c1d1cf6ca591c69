#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>

#include "engine/core/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBatchEvery = 10;
constexpr int kBatchSize = 10;

std::string SingleKey(int32_t n) {
    return "n" + std::to_string(n);
}

std::string BatchKey(int32_t n, int j) {
    return "b" + std::to_string(n) + "_" + std::to_string(j);
}

// The child: continues the count where the store left off and, after each write has
// returned, tells the parent the number it committed. It only ever leaves by SIGKILL.
[[noreturn]] void WriteUntilKilled(const fs::path& dir, int reportFd) {
    Engine::Log::SetEnabled(false);
    auto storage = Engine::Storage::Open(dir);
    if (!storage->Persistent()) _exit(2);
    int32_t n = storage->Settings().GetInt("counter");
    for (;;) {
        ++n;
        bool ok;
        if (n % kBatchEvery == 0) {
            std::vector<Engine::SaveFile::Entry> batch;
            for (int j = 0; j < kBatchSize; ++j) batch.emplace_back(BatchKey(n, j), n);
            ok = storage->Saves().SaveBatch(batch);
        } else {
            ok = storage->Saves().SaveInt(SingleKey(n), n);
        }
        ok = ok && storage->Settings().SetInt("counter", n);
        if (!ok) _exit(3);
        if (write(reportFd, &n, sizeof n) != sizeof n) _exit(4);
    }
}

// A value whose write returned survives the writer being killed at any instant, and the
// store is never left damaged.
TEST(StorageCrash, KilledWriterLosesNothingThatWasCommitted) {
    TempFolder dir;
    const unsigned seed = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayUs(2'000, 40'000);

    int32_t committed = 0;  // the last number the writers reported
    int32_t counter = 0;    // the counter as found in the store after a kill
    int kills = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            WriteUntilKilled(dir.Path(), fds[1]);
        }
        close(fds[1]);
        timespec pause{0, delayUs(random) * 1000L};
        nanosleep(&pause, nullptr);
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer stopped by itself, status " << status;
        ++kills;

        // Each writer continues from the counter it found; its reports come in order.
        int32_t reported;
        int32_t expected = counter + 1;
        while (read(fds[0], &reported, sizeof reported) == sizeof reported) {
            ASSERT_EQ(reported, expected);
            committed = reported;
            ++expected;
        }
        close(fds[0]);

        Engine::LogCapture log;
        auto storage = Engine::Storage::Open(dir.Path());
        ASSERT_TRUE(storage->Persistent());
        ASSERT_TRUE(storage->Db().DamagedCopy().empty());
        ASSERT_EQ(log.Count(Engine::LogLevel::Error), 0);
        ASSERT_EQ(storage->Db().IntegrityCheck(), "ok");

        // The counter may be one past the last report: that write returned just before
        // the kill, unreported.
        const int32_t before = counter;
        counter = storage->Settings().GetInt("counter");
        ASSERT_GE(counter, std::max(committed, before));
        ASSERT_LE(counter, expected);

        std::map<std::string, int32_t> stored;
        for (auto& [key, value] : storage->Saves().Snapshot()) stored[key] = std::get<int32_t>(value);
        // Every reported number is there, and so is every number up to the counter, whose
        // write came after it.
        for (int32_t n = 1; n <= counter; ++n) {
            if (n % kBatchEvery == 0) {
                for (int j = 0; j < kBatchSize; ++j) ASSERT_EQ(stored[BatchKey(n, j)], n) << n;
            } else {
                ASSERT_EQ(stored[SingleKey(n)], n) << n;
            }
        }
        // A batch cut by the kill is either all there or not at all.
        const int32_t next = counter + 1;
        if (next % kBatchEvery == 0) {
            int present = 0;
            for (int j = 0; j < kBatchSize; ++j) present += stored.count(BatchKey(next, j)) ? 1 : 0;
            ASSERT_TRUE(present == 0 || present == kBatchSize) << present;
        }
    }
    EXPECT_EQ(kills, 40);
    // The writers made real progress, so kills landed in the middle of writing.
    EXPECT_GT(committed, 200);
    std::vector<fs::path> strays;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        if (e.path().filename().string().find("damaged") != std::string::npos) strays.push_back(e.path());
    EXPECT_TRUE(strays.empty());
}

}  // namespace
