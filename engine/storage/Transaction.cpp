/*
 * Runs a group of writes as a full SQLite transaction at depth 0 and as a savepoint when nested;
 * the depth and the failure mark live in the database object. Groups must end innermost first,
 * since each destructor puts back the depth its constructor found.
 */
#include "engine/storage/Transaction.h"

#include <sqlite3.h>

#include "engine/core/Log.h"
#include "engine/storage/Database.h"

namespace Engine {

Transaction::Transaction(Database& db) : db_(db), lock_(db.Lock()) {
    depth_ = db_.transactionDepth_++;
    // IMMEDIATE takes the write lock up front, so a busy store fails here and not halfway.
    const char* sql = depth_ == 0 ? "BEGIN IMMEDIATE" : "SAVEPOINT torvella_group";
    if (db_.brokenAtDepth_ >= 0) return;  // the enclosing group already failed
    active_ = db_.Execute(sql);
    if (!active_) {
        Log::Error("Storage: cannot begin a transaction: " + db_.ErrorMessage());
        if (db_.brokenAtDepth_ < 0) db_.brokenAtDepth_ = depth_;
    }
}

Transaction::~Transaction() {
    if (active_) Rollback();
    db_.transactionDepth_ = depth_;
    // A group clears a mark set at its own depth or deeper. A failure at depth 0 thus outlasts a
    // group at depth 1 and keeps further nested groups from beginning until the outer one ends.
    if (db_.brokenAtDepth_ >= depth_) db_.brokenAtDepth_ = -1;
}

bool Transaction::Commit() {
    if (!active_) return false;
    active_ = false;
    sqlite3* handle = db_.Handle();
    if (depth_ == 0) {
        // SQLite may have rolled the group back itself after a failed write.
        if (sqlite3_get_autocommit(handle)) {
            Log::Error("Storage: a transaction was rolled back by an earlier error");
            return false;
        }
        if (!db_.Execute("COMMIT")) {
            Log::Error("Storage: commit failed: " + db_.ErrorMessage());
            if (!sqlite3_get_autocommit(handle)) db_.Execute("ROLLBACK");
            return false;
        }
        return true;
    }
    if (!db_.Execute("RELEASE torvella_group")) {
        Log::Error("Storage: commit of a nested transaction failed: " + db_.ErrorMessage());
        return false;
    }
    return true;
}

void Transaction::Rollback() {
    if (!active_) return;
    active_ = false;
    sqlite3* handle = db_.Handle();
    if (depth_ == 0) {
        if (!sqlite3_get_autocommit(handle)) db_.Execute("ROLLBACK");
        return;
    }
    // ROLLBACK TO undoes the writes but leaves the savepoint open, so RELEASE has to follow.
    if (!sqlite3_get_autocommit(handle)) db_.Execute("ROLLBACK TO torvella_group; RELEASE torvella_group");
}

}  // namespace Engine
