/*
 * Checks that typed values survive the save file unchanged, and that reads it cannot satisfy
 * return nothing instead of a wrong value. The helpers turn a SaveValue variant into the matching
 * typed call and back, so one table of cases can drive both the typed and the generic interface.
 * Tests about files close or copy an on-disk store, while the rest use an in-memory one. Some
 * reach below the save file, through raw SQL or the SQLite handle, to create states the typed
 * calls would not produce.
 */
#include "engine/storage/SaveFile.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

using Engine::DateTime;
using Engine::Record;
using Engine::SaveFile;
using Engine::SaveType;
using Engine::SaveValue;

// Inherits from every lambda given and pulls their call operators into one overload set, which
// std::visit then resolves by the type the variant holds.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets the lambda types be deduced from the braces; C++17 does not deduce them for an aggregate
// without this guide.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Saves through the typed call for the value's type, as game code does.
bool SaveTyped(SaveFile& f, const std::string& key, const SaveValue& value) {
    // Each alternative needs its own exact overload. Without the float one, for instance, a float
    // would be promoted and quietly saved as a double, and the float cases would test the wrong
    // call.
    return std::visit(Overloaded{
                          [&](bool v) { return f.SaveBool(key, v); },
                          [&](int32_t v) { return f.SaveInt(key, v); },
                          [&](float v) { return f.SaveFloat(key, v); },
                          [&](double v) { return f.SaveDouble(key, v); },
                          [&](const std::string& v) { return f.SaveText(key, v); },
                          [&](DateTime v) { return f.SaveDateTime(key, v); },
                          [&](const std::vector<bool>& v) { return f.SaveBoolArray(key, v); },
                          [&](const std::vector<int32_t>& v) { return f.SaveIntArray(key, v); },
                          [&](const std::vector<float>& v) { return f.SaveFloatArray(key, v); },
                          [&](const std::vector<double>& v) { return f.SaveDoubleArray(key, v); },
                          [&](const std::vector<std::string>& v) { return f.SaveTextArray(key, v); },
                          [&](const Record& v) { return f.SaveRecord(key, v.bytes); },
                      },
                      value);
}

// Keeps "nothing loaded" apart from a loaded value, and moves the value into the alternative that
// matches T.
template <typename T>
std::optional<SaveValue> Wrap(std::optional<T> v) {
    if (!v) return std::nullopt;
    return SaveValue(std::move(*v));
}

// The caller names the type because each typed load accepts only its own. The inverse of
// SaveTyped, so a new type must be added to both.
std::optional<SaveValue> LoadTyped(const SaveFile& f, const std::string& key, SaveType type) {
    switch (type) {
        case SaveType::Bool:
            return Wrap(f.LoadBool(key));
        case SaveType::Int:
            return Wrap(f.LoadInt(key));
        case SaveType::Float:
            return Wrap(f.LoadFloat(key));
        case SaveType::Double:
            return Wrap(f.LoadDouble(key));
        case SaveType::Text:
            return Wrap(f.LoadText(key));
        case SaveType::DateTime:
            return Wrap(f.LoadDateTime(key));
        case SaveType::BoolArray:
            return Wrap(f.LoadBoolArray(key));
        case SaveType::IntArray:
            return Wrap(f.LoadIntArray(key));
        case SaveType::FloatArray:
            return Wrap(f.LoadFloatArray(key));
        case SaveType::DoubleArray:
            return Wrap(f.LoadDoubleArray(key));
        case SaveType::TextArray:
            return Wrap(f.LoadTextArray(key));
        case SaveType::Record:
            // Naming Record makes the result hold the record alternative; Same rejects any other,
            // even one with equal bytes.
            if (auto r = f.LoadRecord(key)) return SaveValue(Record{*r});
            return std::nullopt;
    }
    // Reached only by a value outside the listed enumerators.
    return std::nullopt;
}

// Equality that treats NaN as equal to NaN and tells -0 from +0.
template <typename T>
bool SameReal(T a, T b) {
    // NaN compares unequal even to itself, so it is settled before the ordinary comparison. Two
    // NaNs match whatever their bits; one NaN against a number does not.
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    // -0 == +0 is true, so the sign bit is what catches a lost minus sign.
    return a == b && std::signbit(a) == std::signbit(b);
}

// Compares variants with SameReal wherever floating-point values are involved; the variant's own
// == would fail every NaN case and miss a changed zero sign.
bool Same(const SaveValue& a, const SaveValue& b) {
    // Once the indexes agree, std::get on b cannot throw in the branches below.
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a)) return SameReal(*f, std::get<float>(b));
    if (auto* d = std::get_if<double>(&a)) return SameReal(*d, std::get<double>(b));
    // Sizes are compared first, which keeps y[i] in range when the arrays differ in length.
    auto sameVec = [](const auto& x, const auto& y) {
        if (x.size() != y.size()) return false;
        for (size_t i = 0; i < x.size(); ++i)
            if (!SameReal(x[i], y[i])) return false;
        return true;
    };
    if (auto* fa = std::get_if<std::vector<float>>(&a)) return sameVec(*fa, std::get<std::vector<float>>(b));
    if (auto* da = std::get_if<std::vector<double>>(&a)) return sameVec(*da, std::get<std::vector<double>>(b));
    // The remaining alternatives hold no floating-point values, so plain equality is exact for
    // them.
    return a == b;
}

// The key serves both as the stored key and as the label of a failure, so it must be unique in the
// table.
struct RoundTripCase {
    const char* key;
    SaveValue value;
};

constexpr float kFloatNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kDoubleNaN = std::numeric_limits<double>::quiet_NaN();
constexpr float kFloatInf = std::numeric_limits<float>::infinity();

std::vector<RoundTripCase> RoundTripCases() {
    using namespace std::string_literals;
    // Values sit at the edges of each type: limits, signed zero, NaN, empty arrays, and an array
    // holding one empty string, which must not come back empty. The s suffix keeps zero bytes
    // inside text: "a\0b"s has three characters, while the plain literal would convert to a string
    // of just "a".
    return {
        {"boolTrue", true},
        {"boolFalse", false},
        {"intZero", int32_t{0}},
        {"intMin", std::numeric_limits<int32_t>::min()},
        {"intMax", std::numeric_limits<int32_t>::max()},
        {"floatFraction", 0.1f},
        {"floatNegativeZero", -0.0f},
        {"floatDenormal", std::numeric_limits<float>::denorm_min()},
        {"floatMax", std::numeric_limits<float>::max()},
        {"floatInfinity", -kFloatInf},
        {"floatNaN", kFloatNaN},
        {"doubleFraction", 0.1},
        {"doubleLowest", std::numeric_limits<double>::lowest()},
        {"doubleNaN", kDoubleNaN},
        {"textEmpty", ""s},
        {"textUnicode", "Höhe 高塔 🏆"s},
        {"textEmbeddedNul", "a\0b"s},
        {"textSqlish", "'); DROP TABLE saves; --"s},
        {"dateTimeNow", DateTime(std::chrono::microseconds(1'718'000'000'123'456))},
        {"dateTimeBeforeEpoch", DateTime(std::chrono::microseconds(-62'135'596'800'000'000))},
        {"boolArray", std::vector<bool>{true, false, false, true}},
        {"boolArrayEmpty", std::vector<bool>{}},
        {"intArray", std::vector<int32_t>{-1, 0, 7, std::numeric_limits<int32_t>::min()}},
        {"floatArray", std::vector<float>{1.5f, -0.0f, kFloatNaN, kFloatInf}},
        {"doubleArray", std::vector<double>{1e-300, kDoubleNaN, -2.5}},
        {"doubleArrayEmpty", std::vector<double>{}},
        {"textArray", std::vector<std::string>{"", "one", "t\0wo"s, std::string(1000, 'x')}},
        {"textArrayOfEmpty", std::vector<std::string>{""}},
        {"record", Record{"{\"level\":3,\"blocks\":[1,2]}"}},
        {"recordBinary", Record{"\0\xff\x01 end"s}},
        {"recordEmpty", Record{""}},
    };
}

TEST(SaveFile, EveryTypeRoundTripsThroughTheFile) {
    TempFolder dir;
    const auto cases = RoundTripCases();
    {
        // The inner scope closes this store before the next one opens, so the values below are
        // read from the file and not from the first connection.
        auto storage = Engine::Storage::Open(dir.Path());
        ASSERT_TRUE(storage->Persistent());
        for (const auto& c : cases) ASSERT_TRUE(SaveTyped(storage->Saves(), c.key, c.value)) << c.key;
    }
    auto storage = Engine::Storage::Open(dir.Path());
    SaveFile& saves = storage->Saves();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // The expected type comes from the original value, so a wrong stored tag fails here before
        // the typed load is tried.
        SaveType type = Engine::SaveTypeOf(c.value);
        EXPECT_EQ(saves.StoredType(c.key), type);
        auto typed = LoadTyped(saves, c.key, type);
        ASSERT_TRUE(typed.has_value());
        EXPECT_TRUE(Same(*typed, c.value));
        // The generic load is told no type and has to choose the alternative from what was stored,
        // so it is checked separately from the typed one.
        auto any = saves.Load(c.key);
        ASSERT_TRUE(any.has_value());
        EXPECT_TRUE(Same(*any, c.value));
    }
}

// Writes through the generic call and reads through the typed one; a difference in tag or encoding
// between the two paths would make the typed load return nothing or a different value.
TEST(SaveFile, GenericSaveStoresTheSameAsTypedSave) {
    auto storage = Engine::Storage::OpenInMemory();
    for (const auto& c : RoundTripCases()) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(storage->Saves().Save(c.key, c.value));
        auto typed = LoadTyped(storage->Saves(), c.key, Engine::SaveTypeOf(c.value));
        ASSERT_TRUE(typed.has_value());
        EXPECT_TRUE(Same(*typed, c.value));
    }
}

TEST(SaveFile, MissingKeysLoadNothing) {
    auto storage = Engine::Storage::OpenInMemory();
    SaveFile& saves = storage->Saves();
    Engine::LogCapture log;
    // Walks the enumerators by number, so it relies on Record being the last of them; a type
    // placed after it would not be visited.
    for (int t = 0; t <= static_cast<int>(SaveType::Record); ++t)
        EXPECT_FALSE(LoadTyped(saves, "never", static_cast<SaveType>(t)).has_value()) << t;
    EXPECT_FALSE(saves.Load("never").has_value());
    EXPECT_FALSE(saves.StoredType("never").has_value());
    EXPECT_FALSE(saves.Exists("never"));
    // A missing key is an ordinary answer and stays silent, unlike a key that holds another type.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

TEST(SaveFile, ExistsAndDelete) {
    auto storage = Engine::Storage::OpenInMemory();
    SaveFile& saves = storage->Saves();
    EXPECT_FALSE(saves.Exists("SavedCurrency"));
    ASSERT_TRUE(saves.SaveInt("SavedCurrency", 5));
    EXPECT_TRUE(saves.Exists("SavedCurrency"));
    EXPECT_TRUE(saves.Delete("SavedCurrency"));
    EXPECT_FALSE(saves.Exists("SavedCurrency"));
    EXPECT_FALSE(saves.LoadInt("SavedCurrency").has_value());
    // Deleting what is not there is not a failure.
    EXPECT_TRUE(saves.Delete("SavedCurrency"));
}

// A key has one value and one type at a time: the second save must change both, or the text would
// be read under the int tag.
TEST(SaveFile, SavingAnotherTypeReplacesTheValue) {
    auto storage = Engine::Storage::OpenInMemory();
    SaveFile& saves = storage->Saves();
    ASSERT_TRUE(saves.SaveInt("k", 3));
    ASSERT_TRUE(saves.SaveText("k", "three"));
    EXPECT_EQ(saves.StoredType("k"), SaveType::Text);
    EXPECT_EQ(saves.LoadText("k"), "three");
}

// Saves and settings share a database but are cleared separately, so wiping the save file must
// leave the high score at 9.
TEST(SaveFile, DeleteAllEmptiesTheSaveFileOnly) {
    auto storage = Engine::Storage::OpenInMemory();
    storage->Saves().SaveInt("a", 1);
    storage->Saves().SaveIntArray("b", std::vector<int32_t>{1, 2});
    storage->Settings().SetInt("PPHighScore", 9);
    ASSERT_TRUE(storage->Saves().DeleteAll());
    EXPECT_FALSE(storage->Saves().Exists("a"));
    EXPECT_FALSE(storage->Saves().Exists("b"));
    EXPECT_TRUE(storage->Saves().Snapshot().empty());
    EXPECT_EQ(storage->Settings().GetInt("PPHighScore"), 9);
}

TEST(SaveFile, TypeMismatchLoadsNothingAndWarns) {
    auto storage = Engine::Storage::OpenInMemory();
    SaveFile& saves = storage->Saves();
    ASSERT_TRUE(saves.SaveInt("CurrentLevel", 4));
    Engine::LogCapture log;
    EXPECT_FALSE(saves.LoadText("CurrentLevel").has_value());
    // Even int to float is refused; loads never convert between number types.
    EXPECT_FALSE(saves.LoadFloat("CurrentLevel").has_value());
    EXPECT_FALSE(saves.LoadIntArray("CurrentLevel").has_value());
    // One warning for each of the three refused loads.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 3);
    EXPECT_TRUE(log.Contains("\"CurrentLevel\" holds int, not text"));
    // The stored value is untouched.
    EXPECT_EQ(saves.LoadInt("CurrentLevel"), 4);
}

TEST(SaveFile, KeysWithSqlMetacharactersAreJustKeys) {
    auto storage = Engine::Storage::OpenInMemory();
    SaveFile& saves = storage->Saves();
    // Covers quotes, statement separators, wildcards, a parameter marker, a backslash and the
    // empty string, which is a valid key like the others.
    const std::vector<std::string> keys = {
        "it's", "\"quoted\"", "a;b", "x'); DELETE FROM saves; --", "%_*?", "", "?1", "\\",
    };
    ASSERT_TRUE(saves.SaveInt("bystander", 1));
    // Each key gets its own number, the empty key at index 5 getting 15, so two keys treated as
    // one would show up as a wrong value.
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(saves.SaveInt(keys[i], static_cast<int32_t>(i) + 10)) << keys[i];
    for (size_t i = 0; i < keys.size(); ++i) {
        EXPECT_TRUE(saves.Exists(keys[i])) << keys[i];
        EXPECT_EQ(saves.LoadInt(keys[i]), static_cast<int32_t>(i) + 10) << keys[i];
    }
    EXPECT_EQ(saves.LoadInt("bystander"), 1);
    // Eight odd keys and the bystander make nine entries; a merged or deleted row would change the
    // count.
    EXPECT_EQ(saves.Snapshot().size(), keys.size() + 1);
    // A key that only looks like a pattern matches itself alone.
    ASSERT_TRUE(saves.Delete("%_*?"));
    EXPECT_TRUE(saves.Exists("bystander"));
    EXPECT_EQ(saves.Snapshot().size(), keys.size());
}

TEST(SaveFile, BatchIsOneAllOrNothingWrite) {
    auto storage = Engine::Storage::OpenInMemory();
    SaveFile& saves = storage->Saves();
    std::vector<SaveFile::Entry> batch;
    for (int i = 0; i < 50; ++i) batch.emplace_back("Stat" + std::to_string(i), int32_t{i});
    ASSERT_TRUE(saves.SaveBatch(batch));
    EXPECT_EQ(saves.Snapshot().size(), 50u);

    // Make the last entry fail (longer than the connection allows): none of the batch lands.
    {
        // The raw handle is used only while the database lock is held; the scope releases it
        // before the next save.
        auto lock = storage->Db().Lock();
        // Caps strings, blobs and rows at 1000 bytes on this connection, leaving small values
        // writable.
        sqlite3_limit(storage->Db().Handle(), SQLITE_LIMIT_LENGTH, 1000);
    }
    // The first two entries fit and only the 5000-character text fails, so there is earlier work
    // to undo: Stat0 must return from 100 to 0, and NewKey must vanish.
    std::vector<SaveFile::Entry> failing = {
        {"Stat0", int32_t{100}}, {"NewKey", true}, {"TooLong", std::string(5000, 'x')}};
    Engine::LogCapture log;
    EXPECT_FALSE(saves.SaveBatch(failing));
    EXPECT_GE(log.Count(Engine::LogLevel::Error), 1);
    EXPECT_EQ(saves.LoadInt("Stat0"), 0);
    EXPECT_FALSE(saves.Exists("NewKey"));
    EXPECT_FALSE(saves.Exists("TooLong"));
    // The store keeps working afterwards.
    EXPECT_TRUE(saves.SaveInt("After", 1));
    EXPECT_EQ(saves.LoadInt("After"), 1);
}

TEST(SaveFile, SnapshotAndForEachListEverythingInKeyOrder) {
    auto storage = Engine::Storage::OpenInMemory();
    SaveFile& saves = storage->Saves();
    // Saved out of order on purpose, so the sorted result cannot come from insertion order.
    saves.SaveInt("b", 2);
    saves.SaveText("a", "one");
    saves.SaveBool("c", true);
    std::vector<std::string> seen;
    saves.ForEach([&](const std::string& key, const SaveValue& value) {
        seen.push_back(key + "=" + std::string(Engine::SaveTypeName(Engine::SaveTypeOf(value))));
        // The visitor may write: the listing is a snapshot.
        saves.SaveInt("z" + key, 0);
    });
    EXPECT_EQ(seen, (std::vector<std::string>{"a=text", "b=int", "c=bool"}));
    EXPECT_TRUE(saves.Exists("za"));
}

// Values edited or damaged outside the game read as missing, with a warning, and never
// crash; other values stay readable.
TEST(SaveFile, UnreadableStoredValuesLoadNothing) {
    // One row to insert by hand: the tag in type agrees with loadAs, so a refused load is due to
    // the value and not to a type mismatch. The valueSql text goes into the statement as it stands
    // and must be a complete SQL literal.
    struct Tamper {
        const char* key;
        const char* type;
        const char* valueSql;
        SaveType loadAs;
    };
    // Each value breaks one rule of its tag. 4294967296 is 2^32 and exceeds 32 bits, and 1e300 is
    // beyond the largest float, about 3.4e38. Three bytes do not divide into 4-byte ints, nor five
    // into 8-byte doubles. The byte 02 is neither 0 nor 1. One text array announces far more than
    // the single byte that follows, and another ends inside its length. The rest use the wrong
    // SQLite storage class, such as a number where a blob belongs.
    const std::vector<Tamper> cases = {
        {"intAsText", "int", "'12'", SaveType::Int},
        {"intTooWide", "int", "4294967296", SaveType::Int},
        {"floatTooWide", "float", "1e300", SaveType::Float},
        {"intArrayOddSize", "int[]", "x'010203'", SaveType::IntArray},
        {"doubleArrayOddSize", "double[]", "x'0102030405'", SaveType::DoubleArray},
        {"boolArrayNotBits", "bool[]", "x'0102'", SaveType::BoolArray},
        {"textArrayLengthTooLong", "text[]", "x'ff00000041'", SaveType::TextArray},
        {"textArrayCutLength", "text[]", "x'0100'", SaveType::TextArray},
        {"arrayAsInteger", "float[]", "7", SaveType::FloatArray},
        {"textAsBlob", "text", "x'41'", SaveType::Text},
        {"dateTimeAsReal", "datetime", "1.5", SaveType::DateTime},
    };
    auto storage = Engine::Storage::OpenInMemory();
    SaveFile& saves = storage->Saves();
    saves.SaveInt("healthy", 1);
    for (const auto& c : cases) {
        // Raw SQL is needed because the typed saves would write a matching value and tag. Joining
        // the strings works because the keys and tags in the table contain no quotes.
        std::string sql = std::string("INSERT INTO saves(key, type, value) VALUES('") + c.key + "', '" + c.type +
                          "', " + c.valueSql + ")";
        ASSERT_TRUE(storage->Db().Execute(sql.c_str())) << sql;
    }
    ASSERT_TRUE(storage->Db().Execute("INSERT INTO saves(key, type, value) VALUES('unknownTag', 'quaternion', 1)"));

    Engine::LogCapture log;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Cleared for each case, so the message found below was logged by one of these two loads.
        log.Clear();
        EXPECT_FALSE(LoadTyped(saves, c.key, c.loadAs).has_value());
        EXPECT_FALSE(saves.Load(c.key).has_value());
        EXPECT_TRUE(log.Contains(std::string("\"") + c.key + "\" has an unreadable"));
    }
    log.Clear();
    EXPECT_FALSE(saves.Load("unknownTag").has_value());
    EXPECT_TRUE(log.Contains("unknown type \"quaternion\""));
    // The row still counts as existing although its tag has no SaveType; existence and readability
    // are separate answers.
    EXPECT_TRUE(saves.Exists("unknownTag"));
    EXPECT_FALSE(saves.StoredType("unknownTag").has_value());

    // A listing skips what it cannot read and keeps the rest.
    auto all = saves.Snapshot();
    // Of the thirteen rows, eleven bad values, one unknown tag and one healthy, only the last is
    // listed.
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].first, "healthy");
}

TEST(SaveFile, FlushPutsEveryWriteInTheMainFile) {
    TempFolder dir;
    // A separate folder keeps the copy away from the original's log, which SQLite would otherwise
    // pick up by name.
    TempFolder copy;
    auto storage = Engine::Storage::Open(dir.Path());
    for (int i = 0; i < 100; ++i) storage->Saves().SaveInt("k" + std::to_string(i), i);
    // The first store stays open through the copy, so the values can only have reached the main
    // file through this flush and not through a close.
    ASSERT_TRUE(storage->Saves().Flush());
    // The main file alone, without its write-ahead log, holds every value.
    std::filesystem::copy_file(dir / "torvella.db", copy / "torvella.db");
    auto fromCopy = Engine::Storage::Open(copy.Path());
    EXPECT_EQ(fromCopy->Saves().Snapshot().size(), 100u);
    // k99 was written last, which makes it the likeliest to be left behind in the log.
    EXPECT_EQ(fromCopy->Saves().LoadInt("k99"), 99);
}

}  // namespace
