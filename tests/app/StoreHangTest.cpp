// The real program on a store that carries a trigger that never finishes: at start (it
// is removed) and added while the game runs (the write is bounded, and a quit signal
// ends the stuck statement at once).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/storage/Database.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "tests/app/ProgramSupport.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

using namespace std::chrono;
using Clock = steady_clock;

constexpr const char* kHangTrigger =
    "CREATE TRIGGER hang AFTER INSERT ON settings BEGIN "
    "SELECT x FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c) WHERE x < 0; "
    "END;";

// Waits until `done` holds, checking every 20 ms; false after `limit`.
template <class F>
bool WaitFor(F done, milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (!done()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(milliseconds(20));
    }
    return true;
}

// True while another connection holds the store's write lock (a write is running).
bool WriteLocked(sqlite3* db) {
    int rc = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return (rc & 0xff) == SQLITE_BUSY;
}

TEST(ProgramStoreDefence, ANeverEndingTriggerFoundAtStartIsRemovedAndTheGamePlays) {
    TempFolder dir;
    {
        auto storage = Engine::Storage::Open(dir.Path());
        storage->Settings().SetInt("PPHighScore", 3);
        auto lock = storage->Db().Lock();
        ASSERT_EQ(sqlite3_exec(storage->Db().Handle(), kHangTrigger, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    const std::string data = dir.Path().string();
    const auto before = Clock::now();
    auto run = ProgramSupport::Run({"--headless", "--autoplay", "1", "--seed", "3", "--data-dir", data},
                                   dir / "run.txt", minutes(2));
    ASSERT_TRUE(run.code) << "still stuck after two minutes:\n" << run.out;
    EXPECT_EQ(*run.code, 0) << run.out;
    EXPECT_NE(run.out.find("held trigger \"hang\", which the game did not create; removed"), std::string::npos)
        << run.out;
    auto lines = ProgramSupport::JsonLines(run.out);
    ASSERT_EQ(lines.size(), 1u) << run.out;
    std::printf("[ measured ] one run on the tampered store: %.1f s\n",
                duration<double>(Clock::now() - before).count());

    // The run's scores reached the settings the trigger sat on.
    auto storage = Engine::Storage::Open(dir.Path());
    EXPECT_EQ(storage->Settings().GetInt("PPScore", -1), lines[0]["score"].get<int>());
    EXPECT_EQ(storage->Settings().GetInt("PPFirstTime", 1), 0);
}

TEST(ProgramStoreDefence, AQuitSignalDuringAStuckStatementEndsTheGameCleanly) {
    TempFolder dir;
    const std::string data = dir.Path().string();
    ProgramSupport::Child game(
        {"--headless", "--autoplay", "500", "--seed", "3", "--log-level", "error", "--data-dir", data},
        dir / "run.txt");
    ASSERT_TRUE(game.Started());
    ASSERT_TRUE(WaitFor([&] { return !ProgramSupport::JsonLines(game.Output()).empty(); }, minutes(1)))
        << game.Output();

    // Another program adds the trigger while the game plays; the game's next settings
    // write (at the end of a run) runs into it.
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "torvella.db").c_str(), &raw), SQLITE_OK);
    sqlite3_busy_timeout(raw, 5000);
    ASSERT_EQ(sqlite3_exec(raw, kHangTrigger, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_busy_timeout(raw, 0);
    // Stuck: the game has held the write lock for a while (its own writes take
    // microseconds). The bound on a statement is a second, so there is time left.
    int lockedPolls = 0;
    ASSERT_TRUE(WaitFor(
        [&] {
            lockedPolls = WriteLocked(raw) ? lockedPolls + 1 : 0;
            return lockedPolls >= 3;
        },
        minutes(1)))
        << game.Output();
    sqlite3_close(raw);

    const auto signalled = Clock::now();
    game.Signal(SIGTERM);
    auto code = game.Wait(seconds(30));
    const double took = duration<double>(Clock::now() - signalled).count();
    const std::string out = game.Output();
    ASSERT_TRUE(code) << "did not end within 30 s of SIGTERM:\n" << out;
    EXPECT_EQ(*code, 0) << out;
    EXPECT_NE(out.find("stopped: the game is quitting"), std::string::npos) << out;
    std::printf("[ measured ] SIGTERM to exit: %.2f s\n", took);

    auto storage = Engine::Storage::Open(dir.Path());
    EXPECT_EQ(storage->Db().IntegrityCheck(), "ok");
    EXPECT_EQ(storage->Settings().GetInt("PPFirstTime", 1), 0);
    const auto runs = static_cast<int>(ProgramSupport::JsonLines(out).size());
    EXPECT_GE(storage->Saves().LoadInt("TotalRunsValue").value_or(0), runs);
}

}  // namespace
