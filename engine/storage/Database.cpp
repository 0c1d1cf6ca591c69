#include "engine/storage/Database.h"

#include <sqlite3.h>

#include <atomic>
#include <ctime>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

namespace Engine {

struct Database::Watch {
    enum class Reason { None, TooLong, Stopped };
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    uint32_t stopsSeen = 0;
    bool stoppable = false;
    Reason reason = Reason::None;
};

namespace {

// Our two tables. SQLite keeps each definition as written, less "IF NOT EXISTS", so a
// store of ours holds exactly "CREATE TABLE " + name + kColumns.
constexpr const char* kTables[] = {"settings", "saves"};
constexpr const char* kColumns = "(key TEXT NOT NULL PRIMARY KEY, type TEXT NOT NULL, value ANY) STRICT, WITHOUT ROWID";

// A busy store (another process of ours holding the write lock) is waited for this long.
constexpr int kBusyTimeoutMs = 2000;
// The progress handler looks at the clock every this many virtual machine steps
// (well under a millisecond of work).
constexpr int kProgressSteps = 1000;

std::atomic<uint32_t> g_stops{0};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "InterruptRunning runs in a signal handler");
std::atomic<int64_t> g_limitMs{Database::kDefaultStatementLimit.count()};

int OnProgress(void* context) {
    auto* watch = static_cast<Database::Watch*>(context);
    if (watch->stoppable && g_stops.load(std::memory_order_relaxed) != watch->stopsSeen) {
        watch->reason = Database::Watch::Reason::Stopped;
        return 1;
    }
    if (std::chrono::steady_clock::now() > watch->deadline) {
        watch->reason = Database::Watch::Reason::TooLong;
        return 1;
    }
    return 0;
}

void ArmWatch(Database::Watch& watch, bool stoppable) {
    watch.deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(g_limitMs.load());
    watch.stopsSeen = g_stops.load(std::memory_order_relaxed);
    watch.stoppable = stoppable;
    watch.reason = Database::Watch::Reason::None;
}

enum class OpenStatus { Ok, Damaged, Failed };

struct Attempt {
    OpenStatus status = OpenStatus::Failed;
    sqlite3* db = nullptr;
    std::unique_ptr<Database::Watch> watch;
    std::string reason;
};

std::string Quoted(std::string_view name, char quote) {
    std::string out(1, quote);
    for (char c : name) {
        out.push_back(c);
        if (c == quote) out.push_back(c);
    }
    out.push_back(quote);
    return out;
}

bool IsDamage(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Closing the last connection normally folds the write-ahead log into the main file and
// deletes it. A damaged store is set aside as found, log included, so that step is off.
void CloseAsFound(sqlite3* db) {
    if (db) sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_close_v2(db);
}

Attempt Fail(sqlite3* db, int rc, OpenStatus status) {
    Attempt a;
    a.status = status;
    a.reason = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    CloseAsFound(db);
    return a;
}

using Rows = std::vector<std::vector<std::string>>;

// Runs a statement on a connection that is still being checked, bounded like every
// other. Returns SQLITE_OK or the failing code; `rows` receives every row as texts.
int RunCheck(sqlite3* db, Database::Watch& watch, const char* sql, Rows* rows = nullptr) {
    ArmWatch(watch, false);
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (!rows) continue;
        auto& row = rows->emplace_back();
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const unsigned char* text = sqlite3_column_text(stmt, i);
            row.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int RunCheck(sqlite3* db, Database::Watch& watch, const char* sql, std::string* firstText) {
    Rows rows;
    int rc = RunCheck(db, watch, sql, &rows);
    if (rc == SQLITE_OK && !rows.empty() && !rows[0].empty()) *firstText = rows[0][0];
    return rc;
}

// Drops the triggers, views and indexes the game did not create (it creates none), so
// nothing foreign runs on its writes; one warning names them. False when one cannot be
// dropped (`why` says which).
bool DropForeignObjects(sqlite3* db, Database::Watch& watch, const std::string& name, std::string& why) {
    // Indexes SQLite makes for constraints have no definition and belong to their table.
    Rows foreign;
    int rc = RunCheck(db, watch,
                      "SELECT type, name FROM sqlite_schema WHERE type IN ('trigger', 'view', 'index') "
                      "AND sql IS NOT NULL ORDER BY type, name",
                      &foreign);
    if (rc != SQLITE_OK) {
        why = sqlite3_errmsg(db);
        return false;
    }
    if (foreign.empty()) return true;
    std::string list;
    std::string drops = "BEGIN;";
    for (const auto& row : foreign) {
        if (row.size() < 2) continue;
        list += (list.empty() ? "" : ", ") + row[0] + " " + Quoted(row[1], '"');
        drops += "DROP " + row[0] + " IF EXISTS " + Quoted(row[1], '"') + ";";
    }
    drops += "COMMIT;";
    ArmWatch(watch, false);
    if (sqlite3_exec(db, drops.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        why = "cannot remove " + list + " that the game did not create (" + sqlite3_errmsg(db) + ")";
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    Log::Warning("Storage: " + name + " held " + list + ", which the game did not create; removed");
    return true;
}

Attempt TryOpen(const std::string& name, bool inMemory) {
    auto watch = std::make_unique<Database::Watch>();
    sqlite3* db = nullptr;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) return Fail(db, rc, OpenStatus::Failed);
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_progress_handler(db, kProgressSteps, OnProgress, watch.get());
    // No writes to the schema or the raw pages through SQL, and no function in the
    // store's own schema that is not known to be harmless.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);

    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close_v2(db);
        return {OpenStatus::Failed, nullptr, nullptr, "the file is read-only"};
    }

    auto classify = [&](int code) { return Fail(db, code, IsDamage(code) ? OpenStatus::Damaged : OpenStatus::Failed); };
    auto damaged = [&](std::string reason) {
        CloseAsFound(db);
        return Attempt{OpenStatus::Damaged, nullptr, nullptr, std::move(reason)};
    };

    rc = RunCheck(db, *watch, "PRAGMA trusted_schema=OFF");
    if (rc != SQLITE_OK) return classify(rc);

    std::string verdict;
    rc = RunCheck(db, *watch, "PRAGMA integrity_check(1)", &verdict);
    if (rc != SQLITE_OK) return classify(rc);
    if (verdict != "ok") {
        // The report spans lines; the log line must not.
        for (char& c : verdict)
            if (c == '\n') c = ' ';
        return damaged("integrity check: " + verdict);
    }

    // Our names holding anything but our exact tables (other columns, constraints or
    // computed values) mean the file is not our store. Checked before anything is
    // written, so a file set aside stays as it was found.
    for (const char* table : kTables) {
        Rows found;
        std::string lookup = std::string("SELECT type, sql FROM sqlite_schema WHERE name = '") + table + "'";
        rc = RunCheck(db, *watch, lookup.c_str(), &found);
        if (rc != SQLITE_OK) return classify(rc);
        if (found.empty()) continue;
        const std::string expected = std::string("CREATE TABLE ") + table + kColumns;
        if (found.size() != 1 || found[0].size() != 2 || found[0][0] != "table" || found[0][1] != expected)
            return damaged(std::string("unexpected layout of \"") + table + "\"");
    }

    if (!inMemory) {
        std::string mode;
        rc = RunCheck(db, *watch, "PRAGMA journal_mode=WAL", &mode);
        if (rc != SQLITE_OK) return classify(rc);
        // Without a write-ahead log SQLite keeps a rollback journal, which is just as safe
        // against a killed process, only slower.
        if (mode != "wal") Log::Warning("Storage: write-ahead log unavailable for " + name + ", journal mode " + mode);
        rc = RunCheck(db, *watch, "PRAGMA synchronous=NORMAL");
        if (rc != SQLITE_OK) return classify(rc);
    }

    std::string why;
    if (!DropForeignObjects(db, *watch, name, why)) {
        const int code = sqlite3_extended_errcode(db);
        if (IsDamage(code)) return classify(code);
        return damaged(why);
    }

    for (const char* table : kTables) {
        const std::string create = std::string("CREATE TABLE IF NOT EXISTS ") + table + kColumns;
        ArmWatch(*watch, false);
        rc = sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) return classify(rc);
    }
    return {OpenStatus::Ok, db, std::move(watch), {}};
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

const char* const kCompanions[] = {"-wal", "-shm"};

std::filesystem::path WithSuffix(const std::filesystem::path& p, std::string_view suffix) {
    std::filesystem::path out = p;
    out += std::string(suffix);
    return out;
}

// A name for the damaged copy that nothing occupies yet, companions included.
std::filesystem::path AsideName(const std::filesystem::path& file) {
    std::filesystem::path base = WithSuffix(file, ".damaged-" + Timestamp());
    for (int n = 1;; ++n) {
        std::filesystem::path candidate = n == 1 ? base : WithSuffix(base, "-" + std::to_string(n));
        std::error_code ec;
        bool taken = std::filesystem::exists(candidate, ec);
        for (const char* c : kCompanions) taken = taken || std::filesystem::exists(WithSuffix(candidate, c), ec);
        if (!taken) return candidate;
    }
}

// Moves the store and its companions aside; on failure says why.
bool MoveAside(const std::filesystem::path& file, const std::filesystem::path& aside, std::string& why) {
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        why = ec.message();
        return false;
    }
    for (const char* c : kCompanions) {
        std::filesystem::path from = WithSuffix(file, c);
        if (!std::filesystem::exists(from, ec)) continue;
        std::filesystem::rename(from, WithSuffix(aside, c), ec);
        if (ec) {
            // A stale log beside a fresh store would be replayed into it: stop here.
            why = from.string() + ": " + ec.message();
            return false;
        }
    }
    return true;
}

}  // namespace

Database::Database(sqlite3* db, std::unique_ptr<Watch> watch, std::filesystem::path file)
    : db_(db), watch_(watch ? std::move(watch) : std::make_unique<Watch>()), file_(std::move(file)) {}

void Database::InterruptRunning() {
    g_stops.fetch_add(1, std::memory_order_relaxed);
}

void Database::SetStatementLimit(std::chrono::milliseconds limit) {
    g_limitMs.store(limit.count());
}

std::chrono::milliseconds Database::StatementLimit() {
    return std::chrono::milliseconds(g_limitMs.load());
}

void Database::Arm(bool stoppable) {
    ArmWatch(*watch_, stoppable);
}

Database::~Database() {
    auto lock = Lock();
    for (auto& [sql, stmt] : statements_) sqlite3_finalize(stmt);
    statements_.clear();
    sqlite3_close_v2(db_);
}

std::unique_ptr<Database> Database::OpenInMemory() {
    Attempt a = TryOpen(":memory:", true);
    if (a.status != OpenStatus::Ok)
        Log::Error("Storage: cannot create an in-memory store (" + a.reason + "); nothing can be stored");
    return std::unique_ptr<Database>(new Database(a.db, std::move(a.watch), {}));
}

std::unique_ptr<Database> Database::Open(const std::filesystem::path& file) {
    const std::string name = file.string();
    Attempt a = TryOpen(name, false);
    std::filesystem::path aside;
    if (a.status == OpenStatus::Damaged) {
        aside = AsideName(file);
        std::string why;
        if (!MoveAside(file, aside, why)) {
            Log::Error("Storage: " + name + " is damaged (" + a.reason + ") and could not be moved aside to " +
                       aside.string() + " (" + why + "); running on an in-memory store, nothing will be kept");
            return OpenInMemory();
        }
        Attempt fresh = TryOpen(name, false);
        if (fresh.status != OpenStatus::Ok) {
            Log::Error("Storage: " + name + " was damaged (" + a.reason + ") and moved to " + aside.string() +
                       ", but a fresh store cannot be created (" + fresh.reason +
                       "); running on an in-memory store, nothing will be kept");
            auto db = OpenInMemory();
            db->damagedCopy_ = aside;
            return db;
        }
        Log::Error("Storage: " + name + " is damaged (" + a.reason + "); moved it to " + aside.string() +
                   " and started a fresh store");
        a = std::move(fresh);
    } else if (a.status == OpenStatus::Failed) {
        Log::Error("Storage: cannot open " + name + " (" + a.reason +
                   "); running on an in-memory store, nothing will be kept");
        return OpenInMemory();
    }
    auto db = std::unique_ptr<Database>(new Database(a.db, std::move(a.watch), file));
    db->damagedCopy_ = aside;
    return db;
}

bool Database::Checkpoint() {
    auto lock = Lock();
    if (!db_) return false;
    if (InMemory()) return true;
    int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        Log::Warning("Storage: checkpoint of " + file_.string() + " failed: " + ErrorMessage());
        return false;
    }
    return true;
}

std::string Database::IntegrityCheck() {
    auto lock = Lock();
    if (!db_) return "no connection";
    std::string verdict;
    int rc = RunCheck(db_, *watch_, "PRAGMA integrity_check", &verdict);
    if (rc != SQLITE_OK) return ErrorMessage();
    return verdict;
}

sqlite3_stmt* Database::Cached(std::string_view sql) {
    auto lock = Lock();
    if (!db_) return nullptr;
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    // Preparing may read the schema, which runs statements of its own.
    Arm(false);
    int rc =
        sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) {
        Log::Error("Storage: cannot prepare \"" + std::string(sql) + "\": " + ErrorMessage());
        sqlite3_finalize(stmt);
        return nullptr;
    }
    statements_.emplace(std::string(sql), stmt);
    return stmt;
}

bool Database::Execute(const char* sql) {
    auto lock = Lock();
    if (!db_) return false;
    Arm(false);
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

std::string Database::ErrorMessage() const {
    auto lock = Lock();
    if (!db_) return "no connection";
    if ((sqlite3_errcode(db_) & 0xff) == SQLITE_INTERRUPT) {
        const auto limit = std::to_string(StatementLimit().count());
        switch (watch_->reason) {
            case Watch::Reason::TooLong:
                return "stopped after " + limit +
                       " ms: a statement ran too long (does the store carry a trigger or view of someone else?)";
            case Watch::Reason::Stopped:
                return "stopped: the game is quitting";
            case Watch::Reason::None:
                break;
        }
    }
    return sqlite3_errmsg(db_);
}

bool Database::WritesAllowed() const {
    auto lock = Lock();
    if (!db_ || brokenAtDepth_ >= 0) return false;
    // SQLite rolls a transaction back by itself on some errors (disk full, I/O): the
    // connection is then in autocommit mode although a Transaction is still open.
    if (transactionDepth_ > 0 && sqlite3_get_autocommit(db_)) return false;
    return true;
}

Statement::Statement(Database& db, std::string_view sql) : db_(&db), lock_(db.Lock()), stmt_(db.Cached(sql)) {}

Statement::~Statement() {
    if (!stmt_) return;
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

namespace {
// A null pointer would bind SQL NULL instead of an empty text or blob.
const char* NonNull(std::string_view s) {
    return s.data() ? s.data() : "";
}
}  // namespace

void Statement::Note(int rc) {
    if (rc != SQLITE_OK && bindError_ == 0) bindError_ = rc;
}

void Statement::BindText(int index, std::string_view text) {
    if (stmt_) Note(sqlite3_bind_text64(stmt_, index, NonNull(text), text.size(), SQLITE_STATIC, SQLITE_UTF8));
}

void Statement::BindBlob(int index, std::string_view bytes) {
    if (stmt_) Note(sqlite3_bind_blob64(stmt_, index, NonNull(bytes), bytes.size(), SQLITE_STATIC));
}

void Statement::BindInt(int index, int64_t value) {
    if (stmt_) Note(sqlite3_bind_int64(stmt_, index, value));
}

void Statement::BindDouble(int index, double value) {
    if (stmt_) Note(sqlite3_bind_double(stmt_, index, value));
}

void Statement::BindNull(int index) {
    if (stmt_) Note(sqlite3_bind_null(stmt_, index));
}

int Statement::Step() {
    if (!stmt_) return SQLITE_MISUSE;
    if (bindError_ != 0) return bindError_;
    // The clock runs from the first step to the last row.
    if (!sqlite3_stmt_busy(stmt_)) db_->Arm(true);
    return sqlite3_step(stmt_);
}

bool Statement::Run() {
    int rc;
    do rc = Step();
    while (rc == SQLITE_ROW);
    return rc == SQLITE_DONE;
}

int Statement::ColumnType(int column) const {
    return sqlite3_column_type(stmt_, column);
}

int64_t Statement::ColumnInt(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

double Statement::ColumnDouble(int column) const {
    return sqlite3_column_double(stmt_, column);
}

std::string Statement::ColumnBytes(int column) const {
    const void* data = sqlite3_column_blob(stmt_, column);
    int size = sqlite3_column_bytes(stmt_, column);
    if (!data || size <= 0) return {};
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace Engine
