/*
 * Stores and reads typed values in the `saves` table, keeping a type tag beside each value so that
 * a load can tell what it is looking at. On the way in, a value is reduced to an integer, a real,
 * a text or a blob, and one shared routine checks the transaction state and writes the row. On the
 * way out, the tag is parsed, compared with the type the caller wants, and used to decode the
 * column; whatever does not fit yields nullopt and a warning. Encoders and decoders are pairs that
 * define the stored format, so a change to one needs the matching change to the other.
 */
#include "engine/storage/SaveFile.h"

#include <sqlite3.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/Transaction.h"

namespace Engine {
namespace {

// ?1, ?2 and ?3 are the indexes the Bind calls use, counted from 1. Replacing the whole row
// changes tag and value together, so a key that held a text and now gets an int cannot keep the
// old tag.
constexpr const char* kUpsert = "INSERT OR REPLACE INTO saves(key, type, value) VALUES(?1, ?2, ?3)";
// Result columns count from 0: here the tag is column 0 and the value column 1. kSelectAll puts
// the key first, which moves the tag to 1 and the value to 2; Read and Snapshot rely on these
// positions.
constexpr const char* kSelect = "SELECT type, value FROM saves WHERE key = ?1";
constexpr const char* kExists = "SELECT 1 FROM saves WHERE key = ?1";
constexpr const char* kDelete = "DELETE FROM saves WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM saves";
constexpr const char* kSelectAll = "SELECT key, type, value FROM saves ORDER BY key";

// Serves log lines only. Keys reach SQL as bound parameters, so a quote character inside a key
// needs no escaping here.
std::string Quote(std::string_view key) {
    return "\"" + std::string(key) + "\"";
}

// ---- array blobs: little-endian whatever the machine ----

void PutU32(std::string& out, uint32_t v) {
    // Lowest byte first: 0x01020304 is appended as 04 03 02 01. Shifting the value instead of
    // copying its memory gives the same bytes on a big-endian machine.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void PutU64(std::string& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

uint32_t GetU32(const char* p) {
    uint32_t v = 0;
    // The cast to unsigned char comes first because plain char may be signed: a stored 0xff would
    // otherwise widen to 0xffffffff and overwrite the other bytes of the result.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

uint64_t GetU64(const char* p) {
    uint64_t v = 0;
    // Each byte is widened to 64 bits before the shift; shifting a 32-bit value by 32 or more is
    // undefined.
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}

// vector<bool> packs its elements and offers no contiguous bytes to bind, so each one is written
// out as a byte of its own, 0 or 1.
std::string EncodeBools(const std::vector<bool>& values) {
    std::string out;
    out.reserve(values.size());
    for (bool b : values) out.push_back(b ? 1 : 0);
    return out;
}

std::string EncodeInts(std::span<const int32_t> values) {
    std::string out;
    out.reserve(values.size() * 4);
    // The conversion to unsigned keeps the bit pattern: -1 is stored as ff ff ff ff, and
    // DecodeInts casts it back to -1.
    for (int32_t v : values) PutU32(out, static_cast<uint32_t>(v));
    return out;
}

std::string EncodeFloats(std::span<const float> values) {
    std::string out;
    out.reserve(values.size() * 4);
    // Stores the exact bits, so negative zero, infinities and NaN elements survive in an array. A
    // single float takes another path, where NaN becomes NULL.
    for (float v : values) PutU32(out, std::bit_cast<uint32_t>(v));
    return out;
}

std::string EncodeDoubles(std::span<const double> values) {
    std::string out;
    out.reserve(values.size() * 8);
    for (double v : values) PutU64(out, std::bit_cast<uint64_t>(v));
    return out;
}

// Each text is a 4-byte length followed by its bytes, so texts may contain zero bytes and be
// empty. {"ab", ""} becomes 02 00 00 00 61 62 00 00 00 00, ten bytes. There is no element count;
// the end of the blob ends the list.
std::optional<std::string> EncodeTexts(std::span<const std::string> values) {
    std::string out;
    for (const std::string& s : values) {
        // A longer text would have its length cut to 32 bits, and the decoder would then split the
        // blob in the wrong places. The nullopt turns into ok = false in Owned, and WriteEncoded
        // refuses the value.
        if (s.size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
        PutU32(out, static_cast<uint32_t>(s.size()));
        out += s;
    }
    return out;
}

// Each decoder rejects a blob that cannot be what the tag says (edited or damaged).
std::optional<std::vector<bool>> DecodeBools(const std::string& blob) {
    std::vector<bool> out;
    out.reserve(blob.size());
    for (char c : blob) {
        // Only the two bytes EncodeBools produces are accepted; a 2 makes the whole array
        // unreadable instead of counting as true.
        if (c != 0 && c != 1) return std::nullopt;
        out.push_back(c == 1);
    }
    return out;
}

std::optional<std::vector<int32_t>> DecodeInts(const std::string& blob) {
    // The element count is not stored but follows from the size: 12 bytes are three ints, 0 bytes
    // an empty array, and 6 bytes cannot be an int array.
    if (blob.size() % 4) return std::nullopt;
    std::vector<int32_t> out(blob.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<int32_t>(GetU32(blob.data() + 4 * i));
    return out;
}

std::optional<std::vector<float>> DecodeFloats(const std::string& blob) {
    if (blob.size() % 4) return std::nullopt;
    std::vector<float> out(blob.size() / 4);
    for (size_t i = 0; i < out.size(); ++i) out[i] = std::bit_cast<float>(GetU32(blob.data() + 4 * i));
    return out;
}

std::optional<std::vector<double>> DecodeDoubles(const std::string& blob) {
    if (blob.size() % 8) return std::nullopt;
    std::vector<double> out(blob.size() / 8);
    for (size_t i = 0; i < out.size(); ++i) out[i] = std::bit_cast<double>(GetU64(blob.data() + 8 * i));
    return out;
}

std::optional<std::vector<std::string>> DecodeTexts(const std::string& blob) {
    std::vector<std::string> out;
    size_t pos = 0;
    // An empty blob skips the loop and gives an empty list, the counterpart of encoding no texts.
    while (pos < blob.size()) {
        // pos never passes blob.size(), so the subtraction cannot wrap. Comparing what remains,
        // rather than computing pos + length, also keeps a huge stored length from overflowing the
        // test where size_t has 32 bits.
        if (blob.size() - pos < 4) return std::nullopt;
        size_t length = GetU32(blob.data() + pos);
        pos += 4;
        if (blob.size() - pos < length) return std::nullopt;
        out.emplace_back(blob, pos, length);
        pos += length;
    }
    return out;
}

// A value ready to bind: one of an integer, a real (NaN goes in as NULL, as SQLite
// would store it anyway), a text or a blob. `view` points at the caller's data or `owned`.
struct Encoded {
    enum class Kind { Integer, Real, Text, Blob } kind = Kind::Integer;
    SaveType type = SaveType::Int;
    int64_t integer = 0;
    double real = 0;
    // Holds the bytes of an encoded array. `view` is not pointed at it, because a short string
    // keeps its characters inside the object and moving the Encoded would leave such a view
    // dangling; WriteEncoded chooses between the two at the last moment.
    std::string owned;
    std::string_view view;
    // False when the value could not be encoded; the other fields then hold nothing worth storing.
    bool ok = true;
};

Encoded Integer(SaveType type, int64_t v) {
    Encoded e;
    e.type = type;
    e.integer = v;
    return e;
}

Encoded Real(SaveType type, double v) {
    Encoded e;
    e.kind = Encoded::Kind::Real;
    e.type = type;
    e.real = v;
    return e;
}

// Copies nothing: the bytes behind `view` have to stay alive until WriteEncoded has returned.
Encoded Bytes(SaveType type, Encoded::Kind kind, std::string_view view) {
    Encoded e;
    e.kind = kind;
    e.type = type;
    e.view = view;
    return e;
}

// Takes the optional from EncodeTexts as well as the plain strings of the other encoders, which
// convert to a filled optional.
Encoded Owned(SaveType type, std::optional<std::string> blob) {
    Encoded e;
    e.kind = Encoded::Kind::Blob;
    e.type = type;
    e.ok = blob.has_value();
    if (blob) e.owned = std::move(*blob);
    return e;
}

// Picks the stored form from the alternative the variant holds. Texts and records are returned as
// views into `value`, so it must outlive the result. The typed Save methods build the same forms
// directly, without a variant; tag and form must agree in both places, or a value would read back
// differently depending on how it was saved.
Encoded Encode(const SaveValue& value) {
    struct Visitor {
        Encoded operator()(bool v) const { return Integer(SaveType::Bool, v ? 1 : 0); }
        Encoded operator()(int32_t v) const { return Integer(SaveType::Int, v); }
        Encoded operator()(float v) const { return Real(SaveType::Float, v); }
        Encoded operator()(double v) const { return Real(SaveType::Double, v); }
        Encoded operator()(const std::string& v) const { return Bytes(SaveType::Text, Encoded::Kind::Text, v); }
        // The raw tick count is stored, and Decode reads it back as microseconds, so both ends
        // depend on the same unit.
        Encoded operator()(DateTime v) const { return Integer(SaveType::DateTime, v.time_since_epoch().count()); }
        Encoded operator()(const std::vector<bool>& v) const { return Owned(SaveType::BoolArray, EncodeBools(v)); }
        Encoded operator()(const std::vector<int32_t>& v) const { return Owned(SaveType::IntArray, EncodeInts(v)); }
        Encoded operator()(const std::vector<float>& v) const { return Owned(SaveType::FloatArray, EncodeFloats(v)); }
        Encoded operator()(const std::vector<double>& v) const {
            return Owned(SaveType::DoubleArray, EncodeDoubles(v));
        }
        Encoded operator()(const std::vector<std::string>& v) const {
            return Owned(SaveType::TextArray, EncodeTexts(v));
        }
        Encoded operator()(const Record& v) const { return Bytes(SaveType::Record, Encoded::Kind::Blob, v.bytes); }
    };
    return std::visit(Visitor{}, value);
}

// Decodes the value column of the current row under its tag; nullopt when the stored
// value does not fit the tag.
std::optional<SaveValue> Decode(const Statement& row, int column, SaveType type) {
    const int storage = row.ColumnType(column);
    // NULL stands for NaN, since that is what a NaN turns into when bound. An integer is accepted
    // too, so a value edited to 3 still loads as 3.0; a text or blob is refused.
    auto real = [&]() -> std::optional<double> {
        if (storage == SQLITE_NULL) return std::numeric_limits<double>::quiet_NaN();
        if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return std::nullopt;
        return row.ColumnDouble(column);
    };
    // Arrays must be stored as blobs. A text is refused here even if its length would suit the
    // decoder, unlike a record, where any bytes will do.
    auto blob = [&]() -> std::optional<std::string> {
        if (storage != SQLITE_BLOB) return std::nullopt;
        return row.ColumnBytes(column);
    };
    switch (type) {
        case SaveType::Bool:
            if (storage != SQLITE_INTEGER) return std::nullopt;
            // Any nonzero integer counts as true, so an edited 5 loads as true.
            return row.ColumnInt(column) != 0;
        case SaveType::Int: {
            if (storage != SQLITE_INTEGER) return std::nullopt;
            int64_t v = row.ColumnInt(column);
            // The column holds 64 bits. 2147483648 is one past the int32_t maximum and is refused,
            // since the cast would otherwise turn it into -2147483648.
            if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return std::nullopt;
            return static_cast<int32_t>(v);
        }
        case SaveType::Float: {
            auto v = real();
            // Narrowing a double beyond float's range is undefined: refuse it.
            if (!v || (std::isfinite(*v) && std::fabs(*v) > FLT_MAX)) return std::nullopt;
            // NaN and infinity pass the check above and convert as they are, while a finite 1e39
            // is refused. Any float that was saved comes back unchanged, because widening it to
            // double was exact.
            return static_cast<float>(*v);
        }
        case SaveType::Double: {
            auto v = real();
            if (!v) return std::nullopt;
            return *v;
        }
        case SaveType::Text:
            if (storage != SQLITE_TEXT) return std::nullopt;
            return row.ColumnBytes(column);
        case SaveType::DateTime:
            if (storage != SQLITE_INTEGER) return std::nullopt;
            return DateTime(std::chrono::microseconds(row.ColumnInt(column)));
        case SaveType::Record:
            // A record edited by hand may come back as text; the bytes are what matter.
            if (storage != SQLITE_BLOB && storage != SQLITE_TEXT) return std::nullopt;
            return Record{row.ColumnBytes(column)};
        case SaveType::BoolArray:
            if (auto b = blob())
                if (auto v = DecodeBools(*b)) return std::move(*v);
            return std::nullopt;
        case SaveType::IntArray:
            if (auto b = blob())
                if (auto v = DecodeInts(*b)) return std::move(*v);
            return std::nullopt;
        case SaveType::FloatArray:
            if (auto b = blob())
                if (auto v = DecodeFloats(*b)) return std::move(*v);
            return std::nullopt;
        case SaveType::DoubleArray:
            if (auto b = blob())
                if (auto v = DecodeDoubles(*b)) return std::move(*v);
            return std::nullopt;
        case SaveType::TextArray:
            if (auto b = blob())
                if (auto v = DecodeTexts(*b)) return std::move(*v);
            return std::nullopt;
    }
    // Each case above returns, so this is reached only by a SaveType value that none of them
    // names.
    return std::nullopt;
}

// The single path by which values enter the table. The lock is taken before the transaction check
// and kept past ErrorMessage(), so no other thread can change the transaction state or replace the
// error in between; Statement locks again, which the recursive mutex permits.
bool WriteEncoded(Database& db, std::string_view key, const Encoded& e) {
    auto lock = db.Lock();
    // Without this check, a write made after SQLite rolled the group back would be committed on
    // its own, although the caller expects the group to be stored whole or not at all.
    if (!db.WritesAllowed()) {
        Log::Error("Storage: save " + Quote(key) + " not written: its transaction failed");
        return false;
    }
    if (!e.ok) {
        Log::Error("Storage: save " + Quote(key) + " is too large to store");
        return false;
    }
    Statement st(db, kUpsert);
    st.BindText(1, key);
    st.BindText(2, SaveTypeName(e.type));
    // At most one of the two is filled: arrays use `owned`, plain texts and records use `view`. An
    // empty array leaves both empty, so the choice makes no difference. The bytes belong to `e` or
    // its source, which outlive the Statement as binding requires.
    std::string_view bytes = e.owned.empty() ? e.view : std::string_view(e.owned);
    switch (e.kind) {
        case Encoded::Kind::Integer:
            st.BindInt(3, e.integer);
            break;
        case Encoded::Kind::Real:
            st.BindDouble(3, e.real);
            break;
        case Encoded::Kind::Text:
            st.BindText(3, bytes);
            break;
        case Encoded::Kind::Blob:
            st.BindBlob(3, bytes);
            break;
    }
    if (!st.Run()) {
        Log::Error("Storage: cannot write save " + Quote(key) + ": " + db.ErrorMessage());
        return false;
    }
    return true;
}

}  // namespace

// Keeps only a reference, so the Database must outlive the SaveFile.
SaveFile::SaveFile(Database& db) : db_(db) {}

bool SaveFile::Write(std::string_view key, const SaveValue& value) {
    return WriteEncoded(db_, key, Encode(value));
}

bool SaveFile::SaveBool(std::string_view key, bool value) {
    return WriteEncoded(db_, key, Integer(SaveType::Bool, value ? 1 : 0));
}

bool SaveFile::SaveInt(std::string_view key, int32_t value) {
    return WriteEncoded(db_, key, Integer(SaveType::Int, value));
}

bool SaveFile::SaveFloat(std::string_view key, float value) {
    return WriteEncoded(db_, key, Real(SaveType::Float, value));
}

bool SaveFile::SaveDouble(std::string_view key, double value) {
    return WriteEncoded(db_, key, Real(SaveType::Double, value));
}

bool SaveFile::SaveText(std::string_view key, std::string_view value) {
    return WriteEncoded(db_, key, Bytes(SaveType::Text, Encoded::Kind::Text, value));
}

bool SaveFile::SaveDateTime(std::string_view key, DateTime value) {
    return WriteEncoded(db_, key, Integer(SaveType::DateTime, value.time_since_epoch().count()));
}

bool SaveFile::SaveBoolArray(std::string_view key, const std::vector<bool>& values) {
    return WriteEncoded(db_, key, Owned(SaveType::BoolArray, EncodeBools(values)));
}

bool SaveFile::SaveIntArray(std::string_view key, std::span<const int32_t> values) {
    return WriteEncoded(db_, key, Owned(SaveType::IntArray, EncodeInts(values)));
}

bool SaveFile::SaveFloatArray(std::string_view key, std::span<const float> values) {
    return WriteEncoded(db_, key, Owned(SaveType::FloatArray, EncodeFloats(values)));
}

bool SaveFile::SaveDoubleArray(std::string_view key, std::span<const double> values) {
    return WriteEncoded(db_, key, Owned(SaveType::DoubleArray, EncodeDoubles(values)));
}

bool SaveFile::SaveTextArray(std::string_view key, std::span<const std::string> values) {
    return WriteEncoded(db_, key, Owned(SaveType::TextArray, EncodeTexts(values)));
}

bool SaveFile::SaveRecord(std::string_view key, std::string_view bytes) {
    return WriteEncoded(db_, key, Bytes(SaveType::Record, Encoded::Kind::Blob, bytes));
}

bool SaveFile::Save(std::string_view key, const SaveValue& value) {
    return Write(key, value);
}

// The group is opened before the first write and holds the connection's lock until the end, so
// other threads cannot slip writes in between. Entries are written in order: if a key occurs
// twice, the later value stays. True is returned only once the commit has succeeded.
bool SaveFile::SaveBatch(std::span<const Entry> entries) {
    Transaction group(db_);
    if (!group.Active()) return false;
    for (const auto& [key, value] : entries)
        if (!Write(key, value)) return false;  // the group rolls back
    return group.Commit();
}

// A missing key gives nullopt silently, whereas a failed step, an unknown tag, an unwanted type or
// an undecodable value is logged first. `wanted` left empty accepts any type. The Statement holds
// the lock for the whole call, so the error message belongs to this read.
std::optional<SaveValue> SaveFile::Read(std::string_view key, std::optional<SaveType> wanted) const {
    Statement st(db_, kSelect);
    st.BindText(1, key);
    int rc = st.Step();
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) {
        Log::Error("Storage: cannot read save " + Quote(key) + ": " + db_.ErrorMessage());
        return std::nullopt;
    }
    std::string tag = st.ColumnBytes(0);
    std::optional<SaveType> stored = ParseSaveType(tag);
    if (!stored) {
        Log::Warning("Storage: save " + Quote(key) + " has the unknown type \"" + tag + "\"");
        return std::nullopt;
    }
    // Types must match exactly; nothing is converted, so LoadDouble on a key saved with SaveInt
    // gives nullopt.
    if (wanted && *stored != *wanted) {
        Log::Warning("Storage: save " + Quote(key) + " holds " + tag + ", not " + std::string(SaveTypeName(*wanted)));
        return std::nullopt;
    }
    std::optional<SaveValue> value = Decode(st, 1, *stored);
    if (!value) Log::Warning("Storage: save " + Quote(key) + " has an unreadable " + tag + " value");
    return value;
}

template <typename T>
std::optional<T> SaveFile::ReadAs(std::string_view key, SaveType wanted) const {
    std::optional<SaveValue> v = Read(key, wanted);
    if (!v) return std::nullopt;
    // std::get throws if the variant holds another alternative. It cannot here as long as T is the
    // type Decode returns for `wanted`, which each caller must pair correctly.
    return std::get<T>(std::move(*v));
}

std::optional<bool> SaveFile::LoadBool(std::string_view key) const {
    return ReadAs<bool>(key, SaveType::Bool);
}

std::optional<int32_t> SaveFile::LoadInt(std::string_view key) const {
    return ReadAs<int32_t>(key, SaveType::Int);
}

std::optional<float> SaveFile::LoadFloat(std::string_view key) const {
    return ReadAs<float>(key, SaveType::Float);
}

std::optional<double> SaveFile::LoadDouble(std::string_view key) const {
    return ReadAs<double>(key, SaveType::Double);
}

std::optional<std::string> SaveFile::LoadText(std::string_view key) const {
    return ReadAs<std::string>(key, SaveType::Text);
}

std::optional<DateTime> SaveFile::LoadDateTime(std::string_view key) const {
    return ReadAs<DateTime>(key, SaveType::DateTime);
}

std::optional<std::vector<bool>> SaveFile::LoadBoolArray(std::string_view key) const {
    return ReadAs<std::vector<bool>>(key, SaveType::BoolArray);
}

std::optional<std::vector<int32_t>> SaveFile::LoadIntArray(std::string_view key) const {
    return ReadAs<std::vector<int32_t>>(key, SaveType::IntArray);
}

std::optional<std::vector<float>> SaveFile::LoadFloatArray(std::string_view key) const {
    return ReadAs<std::vector<float>>(key, SaveType::FloatArray);
}

std::optional<std::vector<double>> SaveFile::LoadDoubleArray(std::string_view key) const {
    return ReadAs<std::vector<double>>(key, SaveType::DoubleArray);
}

std::optional<std::vector<std::string>> SaveFile::LoadTextArray(std::string_view key) const {
    return ReadAs<std::vector<std::string>>(key, SaveType::TextArray);
}

std::optional<std::string> SaveFile::LoadRecord(std::string_view key) const {
    std::optional<SaveValue> v = Read(key, SaveType::Record);
    if (!v) return std::nullopt;
    return std::get<Record>(std::move(*v)).bytes;
}

std::optional<SaveValue> SaveFile::Load(std::string_view key) const {
    return Read(key, std::nullopt);
}

// Looks for the row without decoding it, so a key whose value Load refuses still exists.
bool SaveFile::Exists(std::string_view key) const {
    Statement st(db_, kExists);
    st.BindText(1, key);
    return st.Step() == SQLITE_ROW;
}

// Reads the tag alone. A type returned here does not promise that the value loads: an IntArray tag
// over a 6-byte blob is reported, yet Load gives nullopt.
std::optional<SaveType> SaveFile::StoredType(std::string_view key) const {
    Statement st(db_, kSelect);
    st.BindText(1, key);
    if (st.Step() != SQLITE_ROW) return std::nullopt;
    return ParseSaveType(st.ColumnBytes(0));
}

bool SaveFile::Delete(std::string_view key) {
    auto lock = db_.Lock();
    // A delete outside its failed transaction would take effect even though the rest of the group
    // was undone.
    if (!db_.WritesAllowed()) return false;
    Statement st(db_, kDelete);
    st.BindText(1, key);
    // A DELETE that matches no row still runs to completion, which is why a missing key gives
    // true.
    if (!st.Run()) {
        Log::Error("Storage: cannot delete save " + Quote(key) + ": " + db_.ErrorMessage());
        return false;
    }
    return true;
}

bool SaveFile::DeleteAll() {
    auto lock = db_.Lock();
    if (!db_.WritesAllowed()) return false;
    Statement st(db_, kDeleteAll);
    // One statement clears the table, so if it is interrupted no row is removed rather than some
    // of them.
    if (!st.Run()) {
        Log::Error("Storage: cannot clear the save file: " + db_.ErrorMessage());
        return false;
    }
    return true;
}

bool SaveFile::Flush() {
    return db_.Checkpoint();
}

// Copies everything out while the Statement holds the lock, so the entries reflect one state of
// the table with no other thread's write in the middle.
std::vector<SaveFile::Entry> SaveFile::Snapshot() const {
    std::vector<Entry> out;
    Statement st(db_, kSelectAll);
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
        std::string key = st.ColumnBytes(0);
        std::string tag = st.ColumnBytes(1);
        std::optional<SaveType> type = ParseSaveType(tag);
        std::optional<SaveValue> value = type ? Decode(st, 2, *type) : std::nullopt;
        if (!value) {
            Log::Warning("Storage: save " + Quote(key) + " (" + tag + ") cannot be read; skipped");
            // An unknown tag and an undecodable value both end here, so one damaged entry does not
            // hide the others.
            continue;
        }
        out.emplace_back(std::move(key), std::move(*value));
    }
    // The loop also ends on an error, for instance when the statement is interrupted. The entries
    // read so far are still returned, and the log line tells this apart from a complete read.
    if (rc != SQLITE_DONE) Log::Error("Storage: cannot read the save file: " + db_.ErrorMessage());
    return out;
}

void SaveFile::ForEach(const std::function<void(const std::string&, const SaveValue&)>& visit) const {
    // By the time the first visit happens, the query is finished and its lock released. The
    // visitor can therefore save or delete keys without disturbing the loop, but it keeps seeing
    // the copied values, even for a key it has just deleted.
    for (const auto& [key, value] : Snapshot()) visit(key, value);
}

}  // namespace Engine
