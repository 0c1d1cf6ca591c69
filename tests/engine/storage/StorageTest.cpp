/*
 * Checks the Storage object as a whole: which folder it uses, how settings and saves share one
 * database file, what the JSON dump contains and which store is current. Tests that depend on the
 * environment hold ScopedEnv objects, which restore the variables when their scope ends, so no
 * setting leaks into the next case. Inner blocks mark the moment a Storage is destroyed, because
 * the file listing and the return to the fallback store are checked after that.
 */
#include "engine/storage/Storage.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <nlohmann/json.hpp>
#include <optional>

#include "engine/core/Log.h"
#include "engine/platform/DesktopPlatform.h"
#include "engine/storage/Database.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

namespace fs = std::filesystem;

// Sets or clears an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
        // The old value is copied into a string at once, since the pointer from getenv may stop
        // being valid when setenv or unsetenv changes the variable.
        if (const char* old = getenv(name)) old_ = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    // A variable that was unset before is unset again and not set to "", because code reading the
    // environment can tell the two apart.
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    // Just the pointer is kept, so the name must outlive this object. The callers pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Storage, DataFolderFollowsOverrideThenXdgThenHome) {
    struct Case {
        const char* given;
        // nullopt leaves the variable unset while "" sets it to an empty string; both are tried
        // below for XDG_DATA_HOME.
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        const char* expected;
    };
    // The rows go down the order of preference. A given folder is used as it is, and an absolute
    // XDG_DATA_HOME gets "torvella" appended. When that variable is empty, relative or unset, the
    // result falls back to .local/share/torvella under HOME.
    const std::vector<Case> cases = {
        {"/given/dir", "/xdg", "/home/p", "/given/dir"},
        {"", "/xdg", "/home/p", "/xdg/torvella"},
        {"", "", "/home/p", "/home/p/.local/share/torvella"},
        {"", "relative/xdg", "/home/p", "/home/p/.local/share/torvella"},
        {"", std::nullopt, "/home/p", "/home/p/.local/share/torvella"},
    };
    for (const auto& c : cases) {
        // Both guards last for one pass of the loop, so each case starts from the original
        // environment.
        ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(Engine::DesktopPlatform::XdgDataFolder(c.given), fs::path(c.expected))
            << c.given << " / " << c.xdg.value_or("(unset)");
    }
}

TEST(Storage, OpenCreatesTheFoldersAndOneDatabaseFile) {
    TempFolder dir;
    {
        // Neither "deep" nor "share" exists yet, so Open has to create the whole chain of folders.
        ScopedEnv xdg("XDG_DATA_HOME", dir.Path().string() + "/deep/share");
        auto storage = Engine::Storage::Open(Engine::DesktopPlatform::XdgDataFolder());
        ASSERT_TRUE(storage->Persistent());
        storage->Settings().SetInt("PPHighScore", 1);
        storage->Saves().SaveInt("SavedCurrency", 2);
        EXPECT_EQ(storage->Db().File(), dir / "deep/share/torvella/torvella.db");
    }
    // Settings and saves share the one file; the log is folded in on close.
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir / "deep/share/torvella"))
        files.push_back(e.path().filename().string());
    // A side file left next to the database would show up as an extra name and fail this
    // comparison.
    EXPECT_EQ(files, std::vector<std::string>{"torvella.db"});
}

TEST(Storage, DumpGivesEveryValueWithItsType) {
    auto storage = Engine::Storage::OpenInMemory();
    storage->Settings().SetInt("PPHighScore", 12);
    storage->Settings().SetFloat("PPAverageScore", 0.1f);
    storage->Settings().SetString("Mirthkit_Cohort", "Currency");
    Engine::SaveFile& saves = storage->Saves();
    saves.SaveInt("SavedCurrency", 75);
    saves.SaveBool("CharacterTutorialShown", true);
    saves.SaveDouble("TotalTime", 2.5);
    // The count is microseconds since the Unix epoch: 1,700,000,000 seconds is
    // 2023-11-14T22:13:20Z, and the final 1 must survive as .000001 in the dump.
    saves.SaveDateTime("FirstPlayDate", Engine::DateTime(std::chrono::microseconds(1'700'000'000'000'001)));
    saves.SaveFloatArray("Weights", std::vector<float>{0.1f, 2.0f});
    saves.SaveTextArray("Names", std::vector<std::string>{"a", "b"});
    // The record's content is dumped as the string "[1,2]", not parsed into a JSON array.
    saves.SaveRecord("Levels", "[1,2]");
    saves.SaveText("Broken", std::string("\xff\xfe", 2));  // not UTF-8: must not stop the dump

    const std::string text = storage->DumpJson();
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // The false argument turns exceptions off: bad JSON gives a discarded value, which the next
    // line reports together with the text.
    const auto dump = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(dump.is_discarded()) << text;
    // The floats are expected as the double 0.1. Widening 0.1f directly would give about
    // 0.10000000149, so the dump must write the short decimal form for this to match.
    const nlohmann::json expected = {
        {"settings",
         {{"PPHighScore", {{"type", "int"}, {"value", 12}}},
          {"PPAverageScore", {{"type", "float"}, {"value", 0.1}}},
          {"Mirthkit_Cohort", {{"type", "text"}, {"value", "Currency"}}}}},
        {"saves",
         {{"SavedCurrency", {{"type", "int"}, {"value", 75}}},
          {"CharacterTutorialShown", {{"type", "bool"}, {"value", true}}},
          {"TotalTime", {{"type", "double"}, {"value", 2.5}}},
          {"FirstPlayDate", {{"type", "datetime"}, {"value", "2023-11-14T22:13:20.000001Z"}}},
          {"Weights", {{"type", "float[]"}, {"value", {0.1, 2.0}}}},
          {"Names", {{"type", "text[]"}, {"value", {"a", "b"}}}},
          {"Levels", {{"type", "record"}, {"value", "[1,2]"}}},
          {"Broken", {{"type", "text"}, {"value", "\xef\xbf\xbd\xef\xbf\xbd"}}}}},
    };
    // JSON objects compare by key here, so the order of entries in the dump does not matter.
    EXPECT_EQ(dump, expected) << dump.dump(2);
}

TEST(Storage, CurrentIsAnInMemoryStoreUntilTheAppSetsOne) {
    Engine::Storage& fallback = Engine::Storage::Current();
    EXPECT_FALSE(fallback.Persistent());
    EXPECT_TRUE(fallback.Settings().SetInt("HeadlessKey", 1));
    // Reading through a second call to Current shows that it returns the same store again, not a
    // fresh one.
    EXPECT_EQ(Engine::Storage::Current().Settings().GetInt("HeadlessKey"), 1);

    TempFolder dir;
    {
        auto storage = Engine::Storage::Open(dir.Path());
        // Declared after storage and therefore destroyed before it, so the scope ends while the
        // store it points to still exists.
        Engine::Storage::ThreadScope storeScope1(*storage);
        EXPECT_EQ(&Engine::Storage::Current(), storage.get());
        Engine::Storage::Current().Saves().SaveInt("SavedCurrency", 3);
        EXPECT_EQ(storage->Saves().LoadInt("SavedCurrency"), 3);
    }
    // Destroying the current store never leaves a dangling one behind.
    EXPECT_EQ(&Engine::Storage::Current(), &fallback);
    // The fallback store outlives this test, so the key is removed to leave nothing for later
    // tests to find.
    fallback.Settings().DeleteKey("HeadlessKey");
}

}  // namespace
