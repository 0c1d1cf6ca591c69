#pragma once
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Engine {

class Database;
class Settings;
class SaveFile;

// The player's store: the settings and the save file, both in one SQLite database,
// <data folder>/torvella.db.
//
// Reaching it from anywhere: the app opens one at start-up and makes it current,
//     auto storage = Engine::Storage::Open(dataDir);   // dataDir from --data-dir, or empty
//     Engine::Storage::SetCurrent(storage.get());
// and every layer then uses Engine::Storage::Current().Settings() and .Saves(). With
// nothing made current (tests, headless tools), Current() is a process-wide in-memory
// store, so nothing crashes and nothing is kept. Destroying the current store makes
// that default current again. Make a store current before other threads use it, and
// replace it only when no other thread does.
class Storage {
public:
    static constexpr std::string_view kFileName = "torvella.db";

    // The data folder: `dataDir` when given; else $XDG_DATA_HOME/torvella (when set
    // and absolute); else ~/.local/share/torvella. Empty when no home can be found.
    static std::filesystem::path DataFolder(const std::filesystem::path& dataDir = {});

    // Opens (creating folders as needed) the store in DataFolder(dataDir). Never null:
    // a damaged store is set aside and replaced by a fresh one, and a folder that cannot
    // be used gives an in-memory store; both are logged as errors.
    static std::unique_ptr<Storage> Open(const std::filesystem::path& dataDir = {});
    static std::unique_ptr<Storage> OpenInMemory();
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    Engine::Settings& Settings() { return *settings_; }
    Engine::SaveFile& Saves() { return *saves_; }
    // For grouping writes: Engine::Transaction group(storage.Db());
    Engine::Database& Db() { return *db_; }
    // False when running on an in-memory store.
    bool Persistent() const;

    // Every setting and save with its type, as one JSON object read in one go:
    // {"settings":{"PPHighScore":{"type":"int","value":12}},
    //  "saves":{"SavedCurrency":{"type":"int","value":75}}}
    // Date-times show as ISO 8601 UTC text, records as text. `indent` as in JSON dumps
    // (-1: one line).
    std::string DumpJson(int indent = -1) const;

    static void SetCurrent(Storage* storage);
    static Storage& Current();

private:
    explicit Storage(std::unique_ptr<Engine::Database> db);

    std::unique_ptr<Engine::Database> db_;
    std::unique_ptr<Engine::Settings> settings_;
    std::unique_ptr<Engine::SaveFile> saves_;
};

}  // namespace Engine
