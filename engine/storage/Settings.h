#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

class Database;

enum class SettingType { Int, Float, Text };
using SettingValue = std::variant<int32_t, float, std::string>;

// "int", "float" or "text": the tag stored with each setting and shown in dumps.
std::string_view SettingTypeName(SettingType type);

// The key-value settings store: an integer, a float or a text per key. Reading a missing
// key gives the default (0, 0.0 or the empty text unless another is passed); so does
// reading a key that holds another type, with a warning. Each Set is its own committed
// transaction when it returns (group several with a Transaction). Thread-safe.
class Settings {
public:
    explicit Settings(Database& db);

    // True when the value is stored; false (and an error line) when the store failed.
    bool SetInt(std::string_view key, int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);

    int32_t GetInt(std::string_view key, int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

    bool HasKey(std::string_view key) const;
    // What the key holds; nullopt when it is missing or its stored tag is unreadable.
    std::optional<SettingType> TypeOf(std::string_view key) const;
    // Deleting a missing key is not an error; false only when the store failed.
    bool DeleteKey(std::string_view key);
    bool DeleteAll();
    // Writes are committed as they return; this also makes them survive a power cut.
    bool Flush();

    // Every readable setting, ordered by key, read in one go; entries that cannot be read
    // are skipped with a warning.
    std::vector<std::pair<std::string, SettingValue>> Snapshot() const;
    // Visits Snapshot(); the visitor may use the store.
    void ForEach(const std::function<void(const std::string&, const SettingValue&)>& visit) const;

private:
    bool Write(std::string_view key, SettingType type, const SettingValue& value);
    std::optional<SettingValue> Read(std::string_view key, SettingType wanted) const;

    Database& db_;
};

}  // namespace Engine
