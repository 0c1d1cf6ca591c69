// A store that someone else wrote or edited: foreign schema objects, statements that
// never end, and a quit request arriving while one runs.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "engine/storage/Transaction.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

using namespace std::chrono;
using Clock = steady_clock;

// A trigger whose recursive query never finishes: every settings write hangs in it.
constexpr const char* kHangTrigger =
    "CREATE TRIGGER hang AFTER INSERT ON settings BEGIN "
    "SELECT x FROM (WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT x FROM c) WHERE x < 0; "
    "END;";

bool Exec(sqlite3* db, const std::string& sql) {
    return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// What the store's schema holds, as "type name" lines.
std::vector<std::string> SchemaObjects(sqlite3* db) {
    std::vector<std::string> out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT type || ' ' || name FROM sqlite_schema ORDER BY 1", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
}

class StoreDefence : public ::testing::Test {
protected:
    void TearDown() override { Engine::Database::SetStatementLimit(Engine::Database::kDefaultStatementLimit); }
    TempFolder dir;
};

TEST_F(StoreDefence, ObjectsTheGameDidNotCreateAreRemovedWithOneWarning) {
    {
        auto storage = Engine::Storage::Open(dir.Path());
        storage->Settings().SetInt("PPHighScore", 42);
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "torvella.db").c_str(), &raw), SQLITE_OK);
    ASSERT_TRUE(Exec(raw, kHangTrigger));
    ASSERT_TRUE(Exec(raw, "CREATE VIEW \"odd \"\"name\"\"\" AS SELECT * FROM saves"));
    ASSERT_TRUE(Exec(raw, "CREATE INDEX slow ON saves(value)"));
    ASSERT_TRUE(Exec(raw, "CREATE TABLE notes(x); CREATE TRIGGER noted AFTER INSERT ON notes BEGIN SELECT 1; END;"));
    sqlite3_close(raw);

    Engine::LogCapture log;
    auto storage = Engine::Storage::Open(dir.Path());
    EXPECT_TRUE(storage->Db().DamagedCopy().empty());
    ASSERT_EQ(log.Lines().size(), 1u);
    const auto line = log.Lines()[0];
    EXPECT_EQ(line.level, Engine::LogLevel::Warning);
    for (const char* named : {"trigger \"hang\"", "trigger \"noted\"", "index \"slow\"", "view \"odd \"\"name\"\"\""})
        EXPECT_NE(line.text.find(named), std::string::npos) << named << " in: " << line.text;
    // A foreign table is inert and stays; everything that could run on our writes is gone.
    auto lock = storage->Db().Lock();
    EXPECT_EQ(SchemaObjects(storage->Db().Handle()),
              (std::vector<std::string>{"table notes", "table saves", "table settings"}));
    EXPECT_EQ(storage->Settings().GetInt("PPHighScore"), 42);
    const auto before = Clock::now();
    EXPECT_TRUE(storage->Settings().SetInt("PPHighScore", 43));
    EXPECT_LT(Clock::now() - before, milliseconds(500));
}

TEST_F(StoreDefence, AStatementThatRunsTooLongIsStoppedAndTheStoreGoesOn) {
    Engine::Database::SetStatementLimit(milliseconds(200));
    auto storage = Engine::Storage::Open(dir.Path());
    ASSERT_TRUE(storage->Settings().SetInt("PPScore", 1));
    // Written by another program while the game runs: the check at open never saw it.
    {
        auto lock = storage->Db().Lock();
        ASSERT_TRUE(Exec(storage->Db().Handle(), kHangTrigger));
    }
    Engine::LogCapture log;
    const auto before = Clock::now();
    EXPECT_FALSE(storage->Settings().SetInt("PPScore", 2));
    const auto took = Clock::now() - before;
    EXPECT_GE(took, milliseconds(190));
    EXPECT_LT(took, seconds(3));
    ASSERT_EQ(log.Count(Engine::LogLevel::Error), 1);
    const std::string line = log.Lines()[0].text;
    EXPECT_NE(line.find("cannot write setting \"PPScore\""), std::string::npos) << line;
    EXPECT_NE(line.find("stopped after 200 ms"), std::string::npos) << line;

    // Inside a group the stopped write takes the group down with it.
    {
        Engine::Transaction group(storage->Db());
        EXPECT_FALSE(storage->Settings().SetInt("PPHighScore", 9));
        EXPECT_FALSE(storage->Saves().SaveInt("SavedCurrency", 9));
        EXPECT_FALSE(group.Commit());
    }
    // The rest of the store works on, and the stuck table again once the trigger goes.
    EXPECT_TRUE(storage->Saves().SaveInt("SavedCurrency", 5));
    {
        auto lock = storage->Db().Lock();
        ASSERT_TRUE(Exec(storage->Db().Handle(), "DROP TRIGGER hang"));
    }
    EXPECT_TRUE(storage->Settings().SetInt("PPScore", 3));
    storage.reset();
    auto reopened = Engine::Storage::Open(dir.Path());
    EXPECT_EQ(reopened->Db().IntegrityCheck(), "ok");
    EXPECT_EQ(reopened->Settings().GetInt("PPScore"), 3);
    EXPECT_FALSE(reopened->Settings().HasKey("PPHighScore"));
    EXPECT_EQ(reopened->Saves().LoadInt("SavedCurrency"), 5);
}

TEST_F(StoreDefence, AQuitRequestStopsTheStatementRunningThenAndNoLaterOne) {
    Engine::Database::SetStatementLimit(seconds(20));
    auto storage = Engine::Storage::Open(dir.Path());
    {
        auto lock = storage->Db().Lock();
        ASSERT_TRUE(Exec(storage->Db().Handle(), kHangTrigger));
    }
    Engine::LogCapture log;
    std::thread quit([] {
        std::this_thread::sleep_for(milliseconds(100));
        Engine::Database::InterruptRunning();
    });
    const auto before = Clock::now();
    EXPECT_FALSE(storage->Settings().SetInt("PPScore", 2));
    EXPECT_LT(Clock::now() - before, seconds(10));
    quit.join();
    EXPECT_TRUE(log.Contains("the game is quitting")) << (log.Lines().empty() ? "" : log.Lines()[0].text);

    // A statement begun after the request runs its full bound: the shutdown's own
    // saves must not be cut short by a signal that came before them.
    Engine::Database::SetStatementLimit(milliseconds(300));
    const auto later = Clock::now();
    EXPECT_FALSE(storage->Settings().SetInt("PPScore", 3));
    EXPECT_GE(Clock::now() - later, milliseconds(290));
    EXPECT_TRUE(log.Contains("stopped after 300 ms"));
}

}  // namespace
