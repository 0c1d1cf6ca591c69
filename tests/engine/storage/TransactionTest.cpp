/*
 * Checks how a Transaction binds writes to settings and saves into one unit that is kept or undone
 * together. Writes are not handed the group: while it is alive, those made through the same
 * Storage on the same thread belong to it. Leaving the scope without Commit rolls back, so the
 * inner blocks decide when each group ends. The cases build up from a single group to nested ones,
 * and then to a group that could not begin.
 */
#include "engine/storage/Transaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

TEST(Transaction, CommitKeepsSettingsAndSavesTogether) {
    TempFolder dir;
    {
        auto storage = Engine::Storage::Open(dir.Path());
        // Declared after storage, so it is destroyed first, while the database it refers to is
        // still open.
        Engine::Transaction group(storage->Db());
        ASSERT_TRUE(group.Active());
        ASSERT_TRUE(storage->Settings().SetInt("PPHighScore", 30));
        ASSERT_TRUE(storage->Saves().SaveInt("SavedCurrency", 80));
        EXPECT_TRUE(group.Commit());
        EXPECT_FALSE(group.Active());
    }
    // A second Storage on the same folder shows that both values reached the file.
    auto storage = Engine::Storage::Open(dir.Path());
    EXPECT_EQ(storage->Settings().GetInt("PPHighScore"), 30);
    EXPECT_EQ(storage->Saves().LoadInt("SavedCurrency"), 80);
}

TEST(Transaction, LeavingWithoutCommitUndoesEverything) {
    auto storage = Engine::Storage::OpenInMemory();
    // Written before the group begins, so this is the state to return to: inside, the value goes
    // to 2, is deleted and the table is cleared, yet 1 is read afterwards.
    storage->Saves().SaveInt("SavedCurrency", 1);
    {
        Engine::Transaction group(storage->Db());
        storage->Saves().SaveInt("SavedCurrency", 2);
        storage->Saves().Delete("SavedCurrency");
        storage->Settings().SetInt("PPHighScore", 5);
        storage->Saves().DeleteAll();
    }
    EXPECT_EQ(storage->Saves().LoadInt("SavedCurrency"), 1);
    EXPECT_FALSE(storage->Settings().HasKey("PPHighScore"));
}

TEST(Transaction, NestedGroupsRollBackOnTheirOwn) {
    auto storage = Engine::Storage::OpenInMemory();
    Engine::SaveFile& saves = storage->Saves();
    {
        Engine::Transaction outer(storage->Db());
        saves.SaveInt("outer", 1);
        {
            // This group ends without Commit, which undoes "dropped" alone; the outer group stays
            // active and keeps its own write.
            Engine::Transaction inner(storage->Db());
            ASSERT_TRUE(inner.Active());
            saves.SaveInt("dropped", 1);
        }
        {
            Engine::Transaction inner(storage->Db());
            saves.SaveInt("kept", 1);
            EXPECT_TRUE(inner.Commit());
        }
        // A batch inside a group joins it.
        EXPECT_TRUE(saves.SaveBatch(std::vector<Engine::SaveFile::Entry>{{"batched", true}}));
        EXPECT_TRUE(outer.Commit());
    }
    EXPECT_TRUE(saves.Exists("outer"));
    EXPECT_TRUE(saves.Exists("kept"));
    EXPECT_TRUE(saves.Exists("batched"));
    EXPECT_FALSE(saves.Exists("dropped"));

    {
        // This outer group is never committed, so what the inner one commits is provisional and
        // goes with it.
        Engine::Transaction outer(storage->Db());
        {
            Engine::Transaction inner(storage->Db());
            saves.SaveInt("innerCommitted", 1);
            inner.Commit();
        }
    }
    // The inner commit is undone with the outer group.
    EXPECT_FALSE(saves.Exists("innerCommitted"));
}

TEST(Transaction, WritesInsideAGroupThatCouldNotBeginAreRefused) {
    TempFolder dir;
    auto first = Engine::Storage::Open(dir.Path());
    // Two stores on one folder act as two separate writers on the same file, and SQLite lets just
    // one of them write at a time.
    auto second = Engine::Storage::Open(dir.Path());
    {
        auto lock = first->Db().Lock();
        // Shortens the wait for a busy database to 10 ms, so that the begin below fails quickly.
        // The block releases the lock before the writes start.
        sqlite3_busy_timeout(first->Db().Handle(), 10);
    }
    Engine::Transaction holder(second->Db());  // another writer holds the store
    ASSERT_TRUE(holder.Active());
    {
        Engine::LogCapture log;
        // The object exists although its begin failed, and while it lives the writes through this
        // store are refused.
        Engine::Transaction group(first->Db());
        EXPECT_FALSE(group.Active());
        EXPECT_TRUE(log.Contains("cannot begin a transaction"));
        // Committing these one by one would break the group apart.
        EXPECT_FALSE(first->Saves().SaveInt("a", 1));
        EXPECT_FALSE(first->Settings().SetInt("b", 1));
        EXPECT_FALSE(first->Saves().SaveBatch(std::vector<Engine::SaveFile::Entry>{{"c", 1}}));
        EXPECT_FALSE(group.Commit());
    }
    // The holder would otherwise last until the end of the test and block the write that follows.
    holder.Rollback();
    // Once the failed group is gone, writes work again.
    EXPECT_TRUE(first->Saves().SaveInt("a", 1));
    // The value is visible through the other store, so the retried write was really committed; "b"
    // was refused and not retried, so it must be absent.
    EXPECT_EQ(second->Saves().LoadInt("a"), 1);
    EXPECT_FALSE(second->Settings().HasKey("b"));
}

}  // namespace
