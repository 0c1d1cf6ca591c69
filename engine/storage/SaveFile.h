#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/storage/SaveValue.h"

namespace Engine {

class Database;

// The save file: typed values under text keys (see SaveValue.h for the types). Each
// Save replaces what the key held, whatever its type, and is its own committed
// transaction when it returns; SaveBatch (or a Transaction) makes many writes one
// commit. Loads give nullopt when the key is missing, and also, with a warning, when
// it holds another type or a value that cannot be read. Thread-safe.
//
// Stored form: scalars as SQLite integers, reals and texts (a date-time as its
// microseconds); arrays as little-endian blobs (1 byte per bool, 4 per int or float,
// 8 per double, and a 4-byte length before each text); records as blobs.
class SaveFile {
public:
    using Entry = std::pair<std::string, SaveValue>;

    explicit SaveFile(Database& db);

    // True when the value is stored; false (and an error line) when the store failed.
    bool SaveBool(std::string_view key, bool value);
    bool SaveInt(std::string_view key, int32_t value);
    bool SaveFloat(std::string_view key, float value);
    bool SaveDouble(std::string_view key, double value);
    bool SaveText(std::string_view key, std::string_view value);
    bool SaveDateTime(std::string_view key, DateTime value);
    bool SaveBoolArray(std::string_view key, const std::vector<bool>& values);
    bool SaveIntArray(std::string_view key, std::span<const int32_t> values);
    bool SaveFloatArray(std::string_view key, std::span<const float> values);
    bool SaveDoubleArray(std::string_view key, std::span<const double> values);
    bool SaveTextArray(std::string_view key, std::span<const std::string> values);
    bool SaveRecord(std::string_view key, std::string_view bytes);
    bool Save(std::string_view key, const SaveValue& value);
    // All entries in one transaction: every one is stored, or (false) none is.
    bool SaveBatch(std::span<const Entry> entries);

    std::optional<bool> LoadBool(std::string_view key) const;
    std::optional<int32_t> LoadInt(std::string_view key) const;
    std::optional<float> LoadFloat(std::string_view key) const;
    std::optional<double> LoadDouble(std::string_view key) const;
    std::optional<std::string> LoadText(std::string_view key) const;
    std::optional<DateTime> LoadDateTime(std::string_view key) const;
    std::optional<std::vector<bool>> LoadBoolArray(std::string_view key) const;
    std::optional<std::vector<int32_t>> LoadIntArray(std::string_view key) const;
    std::optional<std::vector<float>> LoadFloatArray(std::string_view key) const;
    std::optional<std::vector<double>> LoadDoubleArray(std::string_view key) const;
    std::optional<std::vector<std::string>> LoadTextArray(std::string_view key) const;
    // The bytes given to SaveRecord.
    std::optional<std::string> LoadRecord(std::string_view key) const;
    // Whatever the key holds.
    std::optional<SaveValue> Load(std::string_view key) const;

    bool Exists(std::string_view key) const;
    // nullopt when the key is missing or its stored tag is unknown.
    std::optional<SaveType> StoredType(std::string_view key) const;
    // Deleting a missing key is not an error; false only when the store failed.
    bool Delete(std::string_view key);
    bool DeleteAll();
    // Writes are committed as they return; this also makes them survive a power cut.
    bool Flush();

    // Every readable value, ordered by key, read in one go; entries that cannot be read
    // are skipped with a warning.
    std::vector<Entry> Snapshot() const;
    // Visits Snapshot(); the visitor may use the save file.
    void ForEach(const std::function<void(const std::string&, const SaveValue&)>& visit) const;

private:
    bool Write(std::string_view key, const SaveValue& value);
    std::optional<SaveValue> Read(std::string_view key, std::optional<SaveType> wanted) const;
    template <typename T>
    std::optional<T> ReadAs(std::string_view key, SaveType wanted) const;

    Database& db_;
};

}  // namespace Engine
