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
// Whoever owns a store (the game, a test) provides it as a service of its scene; every
// layer then reaches it through Engine::Storage::Current().Settings() and .Saves(). A
// worker thread that writes for a scene names the store with a ThreadScope. With none
// of these (tools, tests without a scene), Current() is a process-wide in-memory store,
// so nothing crashes and nothing is kept.
class Storage {
public:
    static constexpr std::string_view kFileName = "torvella.db";

    // Opens (creating folders as needed) the store in `folder`. Never null: a damaged
    // store is set aside and replaced by a fresh one, and a folder that cannot be used
    // (or none) gives an in-memory store; both are logged as errors.
    static std::unique_ptr<Storage> Open(const std::filesystem::path& folder);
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

    // The whole database as bytes (a consistent copy, the write-ahead log folded in), and
    // a store opened from such bytes in `folder` (a replay starts from the store as it
    // was). Empty when the store cannot be read.
    std::string SnapshotBytes() const;
    static bool WriteSnapshot(const std::filesystem::path& folder, const std::string& bytes);

    // Every setting and save with its type, as one JSON object read in one go:
    // {"settings":{"PPHighScore":{"type":"int","value":12}},
    //  "saves":{"SavedCurrency":{"type":"int","value":75}}}
    // Date-times show as ISO 8601 UTC text, records as text. `indent` as in JSON dumps
    // (-1: one line).
    std::string DumpJson(int indent = -1) const;

    // This thread's store (ThreadScope), else the current scene's, else the in-memory default.
    static Storage& Current();
    // Makes `storage` this thread's store for the scope's lifetime.
    class ThreadScope {
    public:
        explicit ThreadScope(Storage& storage);
        ~ThreadScope();
        ThreadScope(const ThreadScope&) = delete;
        ThreadScope& operator=(const ThreadScope&) = delete;

    private:
        Storage* previous_;
    };

private:
    explicit Storage(std::unique_ptr<Engine::Database> db);

    std::unique_ptr<Engine::Database> db_;
    std::unique_ptr<Engine::Settings> settings_;
    std::unique_ptr<Engine::SaveFile> saves_;
};

}  // namespace Engine
