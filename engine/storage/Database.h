#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace Engine {

// The one SQLite connection behind the settings store and the save file.
//
// Layout: two STRICT tables, `settings` and `saves`, each (key TEXT PRIMARY KEY, type TEXT,
// value ANY); `type` is the tag of the value kept in `value`. The journal is a write-ahead
// log with synchronous=NORMAL: a write that has returned is in the log, so it survives the
// process being killed at any instant; only a power cut can drop the newest commits, and
// Checkpoint() closes that window too.
//
// Every use of the connection holds Lock() (a recursive mutex), so any thread may call
// the storage classes; a Transaction holds the lock for its whole life.
//
// A store can come from elsewhere (copied in, edited by hand, written by a tool), so it
// is opened with care: SQLite's defensive mode, no trust in functions its schema names,
// our two tables checked against their exact definitions (another definition sets the
// store aside as damaged), and triggers, views and indexes the game never creates
// dropped with one warning, so nothing foreign runs on the game's own writes. Every
// statement is bounded: one running longer than StatementLimit() is interrupted and
// fails with an error line that says so, and the game goes on. InterruptRunning()
// stops the statements running at that moment, for a quit signal that must not wait.
class Database {
public:
    static constexpr std::chrono::milliseconds kDefaultStatementLimit{1000};
    // Opens the store at `file`, creating the file if needed (its folder must exist). A
    // file that is not a database, fails the integrity check or holds tables of another
    // shape is moved aside to <file>.damaged-YYYYmmdd-HHMMSS (with its -wal and -shm),
    // one error line names both files, and a fresh store is created in its place. When no
    // store can be opened there (read-only folder, no space), an error is logged and the
    // result is an in-memory store, so the game still runs. Never returns null.
    static std::unique_ptr<Database> Open(const std::filesystem::path& file);
    static std::unique_ptr<Database> OpenInMemory();
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool InMemory() const { return file_.empty(); }
    // The database file; empty for an in-memory store.
    const std::filesystem::path& File() const { return file_; }
    // Where a damaged store found at open was moved; empty when none was.
    const std::filesystem::path& DamagedCopy() const { return damagedCopy_; }

    std::unique_lock<std::recursive_mutex> Lock() const { return std::unique_lock<std::recursive_mutex>(mutex_); }

    // Copies the write-ahead log into the main file and syncs both, so everything
    // committed so far survives a power cut as well. True on success.
    bool Checkpoint();
    // "ok", or the first problem `PRAGMA integrity_check` reports.
    std::string IntegrityCheck();

    // Async-signal-safe: every statement running now, on any connection, is interrupted
    // (its write fails); statements begun afterwards run normally.
    static void InterruptRunning();
    // How long one statement may run; tests shorten it.
    static void SetStatementLimit(std::chrono::milliseconds limit);
    static std::chrono::milliseconds StatementLimit();

    // For the storage classes; the caller holds Lock().
    sqlite3* Handle() const { return db_; }
    // A statement prepared once and kept for the connection's life; null if it does not
    // compile (the error is logged).
    sqlite3_stmt* Cached(std::string_view sql);
    // Runs transaction control and other short statements; a quit signal does not
    // interrupt them (a group is committed or rolled back whole).
    bool Execute(const char* sql);
    // SQLite's message for the last error; for a statement that was interrupted, why.
    std::string ErrorMessage() const;
    // Starts the clock of the statement about to run. `stoppable`: InterruptRunning()
    // may end it.
    void Arm(bool stoppable);
    // False while the transaction around the caller failed to start or was rolled back
    // by SQLite: a write then would land outside the group it belongs to.
    bool WritesAllowed() const;

    // The clock of the statement running on a connection; read by its progress handler.
    struct Watch;

private:
    friend class Transaction;
    Database(sqlite3* db, std::unique_ptr<Watch> watch, std::filesystem::path file);

    sqlite3* db_ = nullptr;
    std::unique_ptr<Watch> watch_;
    std::filesystem::path file_;
    std::filesystem::path damagedCopy_;
    mutable std::recursive_mutex mutex_;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
    int transactionDepth_ = 0;
    int brokenAtDepth_ = -1;
};

// One run of a cached statement: holds the connection's lock, binds, steps and reads
// columns, and resets the statement when it goes out of scope. Bound texts and blobs
// are not copied: they must outlive the Statement.
class Statement {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    void BindText(int index, std::string_view text);
    void BindBlob(int index, std::string_view bytes);
    void BindInt(int index, int64_t value);
    void BindDouble(int index, double value);
    void BindNull(int index);
    // SQLITE_ROW, SQLITE_DONE or an error code (also the code of a failed bind, so a
    // value that could not be bound is never stored as NULL).
    int Step();
    // Step() until done; true when the statement ran without error.
    bool Run();

    int ColumnType(int column) const;
    int64_t ColumnInt(int column) const;
    double ColumnDouble(int column) const;
    // Text or blob column as bytes (empty for null).
    std::string ColumnBytes(int column) const;

private:
    void Note(int rc);

    Database* db_;
    std::unique_lock<std::recursive_mutex> lock_;
    sqlite3_stmt* stmt_ = nullptr;
    int bindError_ = 0;
};

}  // namespace Engine
