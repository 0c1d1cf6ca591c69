/*
 * Stores typed settings as rows of key, type tag and value in SQLite, and checks the tag before it
 * decodes a value. The setters pair a C++ type with its tag and meet in one write path, which
 * holds the connection's lock and refuses to write when the database does not allow it. The
 * getters meet in one read path that yields nothing for a missing, mistyped or unreadable row, and
 * they then return the caller's default. A snapshot decodes rows the same way but skips the bad
 * ones.
 */
#include "engine/storage/Settings.h"

#include <sqlite3.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/storage/Database.h"

namespace Engine {
namespace {

// Replacing the whole row changes the tag together with the value, so a key may change type:
// SetInt and then SetString on one key leaves a text. This relies on the table keeping key unique.
constexpr const char* kUpsert = "INSERT OR REPLACE INTO settings(key, type, value) VALUES(?1, ?2, ?3)";
constexpr const char* kSelect = "SELECT type, value FROM settings WHERE key = ?1";
constexpr const char* kExists = "SELECT 1 FROM settings WHERE key = ?1";
constexpr const char* kDelete = "DELETE FROM settings WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM settings";
constexpr const char* kSelectAll = "SELECT key, type, value FROM settings ORDER BY key";

// Must accept the tags that SettingTypeName writes. A tag with no match here makes its row
// unreadable, so a new type needs an entry in both functions and a case in Decode.
std::optional<SettingType> ParseSettingType(std::string_view name) {
    if (name == "int") return SettingType::Int;
    if (name == "float") return SettingType::Float;
    if (name == "text") return SettingType::Text;
    return std::nullopt;
}

std::string Quote(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// Decodes the value column of the current row under its tag; nullopt when the stored
// value does not fit the tag (the store was edited or damaged).
std::optional<SettingValue> Decode(const Statement& row, int column, SettingType type) {
    int storage = row.ColumnType(column);
    switch (type) {
        case SettingType::Int: {
            if (storage != SQLITE_INTEGER) return std::nullopt;
            int64_t v = row.ColumnInt(column);
            // Checked in 64 bits before narrowing: 2147483648 is refused here, where a plain cast
            // would turn it into -2147483648.
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
            return static_cast<int32_t>(v);
        }
        case SettingType::Float: {
            // SQLite keeps NaN as NULL.
            if (storage == SQLITE_NULL) return std::numeric_limits<float>::quiet_NaN();
            // A number held as an integer is accepted too, so a stored 3 reads as 3.0.
            if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return std::nullopt;
            double v = row.ColumnDouble(column);
            // A finite double beyond the float range, such as 1e39, is refused because float
            // cannot represent it. Infinities pass, since float has them as well.
            if (std::isfinite(v) && std::fabs(v) > FLT_MAX) return std::nullopt;
            return static_cast<float>(v);
        }
        case SettingType::Text:
            if (storage != SQLITE_TEXT) return std::nullopt;
            return row.ColumnBytes(column);
    }
    return std::nullopt;
}

}  // namespace

std::string_view SettingTypeName(SettingType type) {
    switch (type) {
        case SettingType::Int:
            return "int";
        case SettingType::Float:
            return "float";
        case SettingType::Text:
            return "text";
    }
    return "unknown";
}

Settings::Settings(Database& db) : db_(db) {}

// The variant must hold the alternative that type names, or std::get throws; the three setters see
// to that. The lock spans the check, the write and the error text, so another thread taking the
// same lock cannot come between them.
bool Settings::Write(std::string_view key, SettingType type, const SettingValue& value) {
    auto lock = db_.Lock();
    if (!db_.WritesAllowed()) {
        Log::Error("Storage: setting " + Quote(key) + " not written: its transaction failed");
        return false;
    }
    Statement st(db_, kUpsert);
    st.BindText(1, key);
    st.BindText(2, SettingTypeName(type));
    switch (type) {
        case SettingType::Int:
            st.BindInt(3, std::get<int32_t>(value));
            break;
        case SettingType::Float:
            st.BindDouble(3, std::get<float>(value));
            break;
        case SettingType::Text:
            st.BindText(3, std::get<std::string>(value));
            break;
    }
    if (!st.Run()) {
        Log::Error("Storage: cannot write setting " + Quote(key) + ": " + db_.ErrorMessage());
        return false;
    }
    return true;
}

bool Settings::SetInt(std::string_view key, int32_t value) {
    return Write(key, SettingType::Int, value);
}

bool Settings::SetFloat(std::string_view key, float value) {
    return Write(key, SettingType::Float, value);
}

bool Settings::SetString(std::string_view key, std::string_view value) {
    return Write(key, SettingType::Text, std::string(value));
}

std::optional<SettingValue> Settings::Read(std::string_view key, SettingType wanted) const {
    Statement st(db_, kSelect);
    st.BindText(1, key);
    int rc = st.Step();
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        Log::Error("Storage: cannot read setting " + Quote(key) + ": " + db_.ErrorMessage());
        return std::nullopt;
    }
    std::string tag = st.ColumnBytes(0);
    std::optional<SettingType> stored = ParseSettingType(tag);
    // An unknown tag parses to nullopt, which equals no wanted type, so it ends here too and is
    // logged with a leading question mark. No conversion is tried: an int 5 read with GetFloat
    // gives the default, not 5.0.
    if (stored != wanted) {
        Log::Warning("Storage: setting " + Quote(key) + " holds " + (stored ? tag : "?" + tag) + ", not " +
                     std::string(SettingTypeName(wanted)) + "; using the default");
        return std::nullopt;
    }
    std::optional<SettingValue> value = Decode(st, 1, wanted);
    if (!value)
        Log::Warning("Storage: setting " + Quote(key) + " has an unreadable " + tag + " value; using the default");
    return value;
}

int32_t Settings::GetInt(std::string_view key, int32_t defaultValue) const {
    auto v = Read(key, SettingType::Int);
    return v ? std::get<int32_t>(*v) : defaultValue;
}

float Settings::GetFloat(std::string_view key, float defaultValue) const {
    auto v = Read(key, SettingType::Float);
    return v ? std::get<float>(*v) : defaultValue;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
    auto v = Read(key, SettingType::Text);
    return v ? std::get<std::string>(std::move(*v)) : std::string(defaultValue);
}

// Looks for a row and nothing more, so it can return true for a key whose getter still gives the
// default because the type differs or the value is unreadable.
bool Settings::HasKey(std::string_view key) const {
    Statement st(db_, kExists);
    st.BindText(1, key);
    return st.Step() == SQLITE_ROW;
}

// Judges by the tag alone. The value is not decoded, so a type returned here does not promise that
// the getter can read it.
std::optional<SettingType> Settings::TypeOf(std::string_view key) const {
    Statement st(db_, kSelect);
    st.BindText(1, key);
    if (st.Step() != SQLITE_ROW) return std::nullopt;
    return ParseSettingType(st.ColumnBytes(0));
}

bool Settings::DeleteKey(std::string_view key) {
    auto lock = db_.Lock();
    if (!db_.WritesAllowed()) return false;
    Statement st(db_, kDelete);
    st.BindText(1, key);
    // A DELETE that matches no row still succeeds in SQLite, which is why a missing key returns
    // true.
    if (!st.Run()) {
        Log::Error("Storage: cannot delete setting " + Quote(key) + ": " + db_.ErrorMessage());
        return false;
    }
    return true;
}

bool Settings::DeleteAll() {
    auto lock = db_.Lock();
    if (!db_.WritesAllowed()) return false;
    Statement st(db_, kDeleteAll);
    if (!st.Run()) {
        Log::Error("Storage: cannot clear the settings: " + db_.ErrorMessage());
        return false;
    }
    return true;
}

bool Settings::Flush() {
    return db_.Checkpoint();
}

std::vector<std::pair<std::string, SettingValue>> Settings::Snapshot() const {
    std::vector<std::pair<std::string, SettingValue>> out;
    Statement st(db_, kSelectAll);
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        std::string key = st.ColumnBytes(0);
        std::string tag = st.ColumnBytes(1);
        std::optional<SettingType> type = ParseSettingType(tag);
        std::optional<SettingValue> value = type ? Decode(st, 2, *type) : std::nullopt;
        if (!value) {
            Log::Warning("Storage: setting " + Quote(key) + " (" + tag + ") cannot be read; skipped");
            continue;
        }
        out.emplace_back(std::move(key), std::move(*value));
    }
    // The loop also stops on an error, not just after the last row. The list then holds the
    // settings read up to that point.
    if (rc != SQLITE_DONE) Log::Error("Storage: cannot read the settings: " + db_.ErrorMessage());
    return out;
}

void Settings::ForEach(const std::function<void(const std::string&, const SettingValue&)>& visit) const {
    // The snapshot is complete before the first visit, so what the visitor writes or deletes does
    // not alter the list: a key deleted midway is still visited, with its old value.
    for (const auto& [key, value] : Snapshot()) visit(key, value);
}

}  // namespace Engine
