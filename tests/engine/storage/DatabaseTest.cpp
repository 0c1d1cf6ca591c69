/*
 * Checks what opening a store does to the file it finds: a damaged main file must be moved aside
 * unchanged and replaced by an empty store, a healthy one must be left alone, and a path that
 * cannot be opened must give an in-memory store. Tests here mostly prepare the folder first, then
 * open it through Engine::Storage while a LogCapture listens, then compare the files, the stored
 * values and the logged lines. The damage itself comes from a table of functions that run only
 * while the store is closed.
 */
#include "engine/storage/Database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <functional>

#include "engine/core/Log.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing copy shows up as a failed
// comparison.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Opening for both reading and writing keeps the bytes around the patch; an output-only stream
// would empty the file first.
void WriteAt(const fs::path& p, std::streamoff offset, const std::string& bytes) {
    std::fstream f(p, std::ios::binary | std::ios::in | std::ios::out);
    f.seekp(offset);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A closed store of several pages, its log folded into the main file.
void MakeStore(const fs::path& dir) {
    auto storage = Engine::Storage::Open(dir);
    // 300 values of 200 bytes make 60,000 bytes of text, comfortably past the 32,768 the damage
    // tests insist on.
    for (int i = 0; i < 300; ++i) storage->Saves().SaveText("key" + std::to_string(i), std::string(200, 'a' + i % 26));
    storage->Settings().SetInt("PPHighScore", 42);
}

std::vector<fs::path> DamagedCopies(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir)) {
        std::string name = e.path().filename().string();
        // A copy's log and shared-memory companions carry the same marker, so they are skipped and
        // each damaged store counts once.
        if (name.find(".damaged-") != std::string::npos && name.find("-wal") == std::string::npos &&
            name.find("-shm") == std::string::npos)
            out.push_back(e.path());
    }
    return out;
}

// The name becomes the end of the generated test name, so it must be unique and hold only letters,
// digits or underscores.
struct Damage {
    const char* name;
    std::function<void(const fs::path& db)> apply;
};

class DamagedStore : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedStore, IsSetAsideWithOneErrorAndAFreshStoreWorks) {
    TempFolder dir;
    const fs::path db = dir / "torvella.db";
    MakeStore(dir.Path());
    // The patches and cuts below aim at pages inside the file. On a smaller store they would land
    // past its end and test something else.
    ASSERT_GT(fs::file_size(db), 8u * 4096);
    // With a log still present, SQLite could read good pages from it in place of the damaged ones.
    ASSERT_FALSE(fs::exists(dir / "torvella.db-wal"));
    GetParam().apply(db);
    // Read before opening, because opening moves this file away.
    const std::string damagedBytes = ReadAll(db);
    // A leftover log must travel with its main file, not be replayed into the fresh one.
    std::ofstream(dir / "torvella.db-wal", std::ios::binary) << "leftover log";

    // Starts after the setup, so the counts below cover the opening alone.
    Engine::LogCapture log;
    auto storage = Engine::Storage::Open(dir.Path());
    ASSERT_TRUE(storage->Persistent());
    const fs::path aside = storage->Db().DamagedCopy();
    ASSERT_FALSE(aside.empty());
    EXPECT_EQ(DamagedCopies(dir.Path()), std::vector<fs::path>{aside});
    // Set aside exactly as found (compared as a flag: a diff of binary pages is noise).
    EXPECT_TRUE(ReadAll(aside) == damagedBytes);
    // SQLite finds a log by adding "-wal" to the main file's name, so the pair must keep matching
    // names after the move.
    EXPECT_TRUE(ReadAll(aside.string() + "-wal") == "leftover log");
    EXPECT_EQ(aside.filename().string().rfind("torvella.db.damaged-", 0), 0u) << aside;

    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    // No other line at any level may accompany the error; the assertion also guards the index
    // below.
    ASSERT_EQ(log.Lines().size(), 1u);
    const std::string line = log.Lines()[0].text;
    EXPECT_NE(line.find(db.string()), std::string::npos) << line;
    EXPECT_NE(line.find(aside.string()), std::string::npos) << line;

    // The fresh store starts empty, takes writes and keeps them.
    EXPECT_FALSE(storage->Settings().HasKey("PPHighScore"));
    ASSERT_TRUE(storage->Saves().SaveInt("SavedCurrency", 75));
    // Closes the first connection so that 75 has to come back from disk. Clearing the log drops
    // the expected error, leaving the final count to the second opening.
    storage.reset();
    log.Clear();
    auto reopened = Engine::Storage::Open(dir.Path());
    EXPECT_EQ(reopened->Saves().LoadInt("SavedCurrency"), 75);
    EXPECT_EQ(reopened->Db().IntegrityCheck(), "ok");
    EXPECT_TRUE(reopened->Db().DamagedCopy().empty());
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
}

// The cases run from files that are no database at all, through broken pages, to sound databases
// whose tables have the wrong shape. The last kind passes a page-level check, so the columns have
// to be compared too.
INSTANTIATE_TEST_SUITE_P(
    Storage, DamagedStore,
    ::testing::Values(
        Damage{"Garbage",
               [](const fs::path& db) {
                   std::ofstream(db, std::ios::binary | std::ios::trunc) << std::string(10000, '#') << "not a database";
               }},
        Damage{"BadHeader", [](const fs::path& db) { WriteAt(db, 0, "SQLite format 9"); }},
        Damage{"TruncatedMidPage", [](const fs::path& db) { fs::resize_file(db, fs::file_size(db) / 2 + 1234); }},
        Damage{"PageOverwritten", [](const fs::path& db) { WriteAt(db, 2 * 4096 + 100, std::string(3000, '\xab')); }},
        Damage{"ForeignTables",
               [](const fs::path& db) {
                   // Removing the store first gives SQLite an empty path, so the result is a valid
                   // database with only the foreign table in it.
                   fs::remove(db);
                   sqlite3* h = nullptr;
                   sqlite3_open(db.c_str(), &h);
                   sqlite3_exec(h, "CREATE TABLE settings(a, b); INSERT INTO settings VALUES(1, 2);", nullptr, nullptr,
                                nullptr);
                   sqlite3_close(h);
               }},
        // Our columns and more: something else's table under our name.
        Damage{"ExtraColumn",
               [](const fs::path& db) {
                   sqlite3* h = nullptr;
                   sqlite3_open(db.c_str(), &h);
                   sqlite3_exec(h, "ALTER TABLE saves ADD COLUMN extra TEXT DEFAULT 'x'", nullptr, nullptr, nullptr);
                   // Closing the last connection folds the log into the main file, so the new
                   // column is part of the bytes the test reads next.
                   sqlite3_close(h);
               }}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

// Guards against false alarms: all 300 saves and the setting must survive, without even a warning.
TEST(Database, AHealthyStoreIsNeverSetAside) {
    TempFolder dir;
    MakeStore(dir.Path());
    Engine::LogCapture log;
    auto storage = Engine::Storage::Open(dir.Path());
    EXPECT_TRUE(storage->Db().DamagedCopy().empty());
    EXPECT_TRUE(DamagedCopies(dir.Path()).empty());
    EXPECT_EQ(storage->Settings().GetInt("PPHighScore"), 42);
    EXPECT_EQ(storage->Saves().Snapshot().size(), 300u);
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

TEST(Database, RepeatedDamageKeepsEveryDamagedCopy) {
    TempFolder dir;
    const fs::path db = dir / "torvella.db";
    std::vector<fs::path> asides;
    for (int round = 0; round < 3; ++round) {
        // Replaces the fresh store left by the previous round, which was closed when that round's
        // scope ended. The temporary stream is closed at the end of this statement, so the garbage
        // is on disk before the store opens.
        std::ofstream(db, std::ios::binary | std::ios::trunc) << "garbage " << round;
        Engine::LogCapture log;
        auto storage = Engine::Storage::Open(dir.Path());
        asides.push_back(storage->Db().DamagedCopy());
    }
    // Within one second the names differ by a counter; nothing is overwritten.
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(ReadAll(asides[round]), "garbage " + std::to_string(round)) << asides[round];
    EXPECT_EQ(DamagedCopies(dir.Path()).size(), 3u);
}

TEST(Database, UnusableFolderFallsBackToMemory) {
    TempFolder dir;
    // A data folder that cannot exist: its parent is a file.
    std::ofstream(dir / "file") << "x";
    Engine::LogCapture log;
    auto storage = Engine::Storage::Open(dir / "file" / "torvella");
    EXPECT_FALSE(storage->Persistent());
    // Falling back is reported once, as an error, although the caller still gets a usable store.
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("in-memory"));
    // The game still runs on it.
    ASSERT_TRUE(storage->Settings().SetInt("PPHighScore", 1));
    EXPECT_EQ(storage->Settings().GetInt("PPHighScore"), 1);
    ASSERT_TRUE(storage->Saves().SaveText("t", "x"));
    EXPECT_EQ(storage->Saves().LoadText("t"), "x");
}

TEST(Database, UnopenableFileFallsBackToMemoryWithoutTouchingIt) {
    TempFolder dir;
    // Something that is not a file where the store should be: not ours to move.
    fs::create_directories(dir / "torvella.db");
    Engine::LogCapture log;
    auto storage = Engine::Storage::Open(dir.Path());
    // Failing to open is handled differently from damage: the store moves to memory and the path
    // keeps its name and place.
    EXPECT_FALSE(storage->Persistent());
    EXPECT_TRUE(log.Contains("cannot open"));
    EXPECT_TRUE(fs::is_directory(dir / "torvella.db"));
    EXPECT_TRUE(DamagedCopies(dir.Path()).empty());
}

}  // namespace
