/*
 * Drives the typed key-value settings through a Storage object and checks defaults, type changes,
 * deletion, listing and durability. Tests about behaviour alone use an in-memory store; the two
 * about durability open one in a temporary folder and read the values back through a second
 * Storage. The Settings reference belongs to its Storage, so that object stays alive for as long
 * as the reference is used. Warnings are counted with a LogCapture created after the setup, so
 * that the counts cover just the reads being tested.
 */
#include "engine/storage/Settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"
#include "engine/storage/Database.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Storage.h"
#include "tests/engine/storage/StorageTestSupport.h"

namespace {

using Engine::Settings;
using Engine::SettingType;

TEST(Settings, MissingKeysReadZeroOrEmptyOrTheGivenDefault) {
    auto storage = Engine::Storage::OpenInMemory();
    const Settings& s = storage->Settings();
    Engine::LogCapture log;
    EXPECT_EQ(s.GetInt("PPHighScore"), 0);
    EXPECT_EQ(s.GetFloat("PPAverageScore"), 0.0f);
    EXPECT_EQ(s.GetString("Mirthkit_Cohort"), "");
    EXPECT_EQ(s.GetInt("rateUsEnabled", 1), 1);
    EXPECT_EQ(s.GetFloat("x", 2.5f), 2.5f);
    EXPECT_EQ(s.GetString("y", "none"), "none");
    // The GetInt calls above must not have stored their fallback: a read leaves the key absent and
    // without a type.
    EXPECT_FALSE(s.HasKey("PPHighScore"));
    EXPECT_FALSE(s.TypeOf("PPHighScore").has_value());
    // A missing key is normal, not worth a warning.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 0);
}

TEST(Settings, ValuesSurviveReopening) {
    TempFolder dir;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    {
        // This Storage is destroyed at the end of the block, so the reads further down come from
        // the file and not from the memory of the object that wrote them.
        auto storage = Engine::Storage::Open(dir.Path());
        Settings& s = storage->Settings();
        ASSERT_TRUE(s.SetInt("PPHighScore", 12));
        ASSERT_TRUE(s.SetInt("intMin", std::numeric_limits<int32_t>::min()));
        ASSERT_TRUE(s.SetFloat("PPAverageScore", 0.1f));
        ASSERT_TRUE(s.SetFloat("nan", nan));
        // lowest() is the most negative finite float, about -3.4e38; min() would be the smallest
        // positive normal one and would not test the sign.
        ASSERT_TRUE(s.SetFloat("lowest", std::numeric_limits<float>::lowest()));
        ASSERT_TRUE(s.SetString("AB Test interstitial", "Group B"));
        ASSERT_TRUE(s.SetString("empty", ""));
        // The explicit length 3 keeps the byte after the NUL. Without it the constructor would
        // stop at the NUL and the test would store just "a".
        ASSERT_TRUE(s.SetString("nul", std::string("a\0b", 3)));
    }
    auto storage = Engine::Storage::Open(dir.Path());
    const Settings& s = storage->Settings();
    EXPECT_EQ(s.GetInt("PPHighScore"), 12);
    EXPECT_EQ(s.GetInt("intMin"), std::numeric_limits<int32_t>::min());
    // Exact equality is intended: 0.1f has no exact binary form, so storage that rounded it on the
    // way would give a neighbouring float and fail here.
    EXPECT_EQ(s.GetFloat("PPAverageScore"), 0.1f);
    // NaN is unequal to itself, so EXPECT_EQ could not pass here even with the right value.
    EXPECT_TRUE(std::isnan(s.GetFloat("nan")));
    EXPECT_EQ(s.GetFloat("lowest"), std::numeric_limits<float>::lowest());
    EXPECT_EQ(s.GetString("AB Test interstitial"), "Group B");
    EXPECT_TRUE(s.HasKey("empty"));
    // A stored empty string counts as a value. If it were treated as missing, "default" would come
    // back.
    EXPECT_EQ(s.GetString("empty", "default"), "");
    EXPECT_EQ(s.GetString("nul"), std::string("a\0b", 3));
    EXPECT_EQ(s.TypeOf("PPHighScore"), SettingType::Int);
    EXPECT_EQ(s.TypeOf("PPAverageScore"), SettingType::Float);
    EXPECT_EQ(s.TypeOf("empty"), SettingType::Text);
}

TEST(Settings, ReadingAnotherTypeGivesTheDefaultAndWarns) {
    auto storage = Engine::Storage::OpenInMemory();
    Settings& s = storage->Settings();
    s.SetFloat("PPAverageScore", 7.5f);
    s.SetString("Mirthkit_Cohort", "12");
    Engine::LogCapture log;
    EXPECT_EQ(s.GetInt("PPAverageScore"), 0);
    // The text "12" looks like a number but is not converted: the int read gives the caller's
    // default, -1.
    EXPECT_EQ(s.GetInt("Mirthkit_Cohort", -1), -1);
    EXPECT_EQ(s.GetString("PPAverageScore"), "");
    // One warning for each mismatched read above: two for PPAverageScore and one for
    // Mirthkit_Cohort.
    EXPECT_EQ(log.Count(Engine::LogLevel::Warning), 3);
    EXPECT_TRUE(log.Contains("\"PPAverageScore\" holds float, not int"));
    // Writing another type replaces the value.
    ASSERT_TRUE(s.SetInt("PPAverageScore", 3));
    EXPECT_EQ(s.GetInt("PPAverageScore"), 3);
    EXPECT_EQ(s.TypeOf("PPAverageScore"), SettingType::Int);
}

TEST(Settings, DeleteKeyAndDeleteAll) {
    auto storage = Engine::Storage::OpenInMemory();
    Settings& s = storage->Settings();
    s.SetInt("a", 1);
    s.SetInt("b", 2);
    // A saved value placed next to the settings, to show later that DeleteAll stops at its own
    // table.
    storage->Saves().SaveInt("SavedCurrency", 75);
    ASSERT_TRUE(s.DeleteKey("a"));
    EXPECT_FALSE(s.HasKey("a"));
    EXPECT_EQ(s.GetInt("a"), 0);
    EXPECT_TRUE(s.HasKey("b"));
    EXPECT_TRUE(s.DeleteKey("a"));  // already gone: not a failure
    ASSERT_TRUE(s.DeleteAll());
    EXPECT_FALSE(s.HasKey("b"));
    EXPECT_TRUE(s.Snapshot().empty());
    // The save file is a separate table.
    EXPECT_EQ(storage->Saves().LoadInt("SavedCurrency"), 75);
}

TEST(Settings, KeysWithSqlMetacharactersAreJustKeys) {
    auto storage = Engine::Storage::OpenInMemory();
    Settings& s = storage->Settings();
    s.SetInt("other", 5);
    // If the key were pasted into the SQL text, its quote would end the literal and the DELETE
    // would empty the table. The "other" key is there to reveal that.
    const std::string nasty = "x'; DELETE FROM settings; --";
    ASSERT_TRUE(s.SetString(nasty, "it's \"fine\";"));
    EXPECT_EQ(s.GetString(nasty), "it's \"fine\";");
    EXPECT_EQ(s.GetInt("other"), 5);
    ASSERT_TRUE(s.DeleteKey(nasty));
    EXPECT_EQ(s.GetInt("other"), 5);
}

TEST(Settings, ForEachListsEveryValueWithItsType) {
    auto storage = Engine::Storage::OpenInMemory();
    Settings& s = storage->Settings();
    // Written in the order c, a, b and expected back as a, b, c, so the listing has to go by key
    // and not by time of writing.
    s.SetString("c", "three");
    s.SetInt("a", 1);
    s.SetFloat("b", 2.0f);
    std::vector<std::pair<std::string, Engine::SettingValue>> seen;
    s.ForEach([&](const std::string& k, const Engine::SettingValue& v) { seen.emplace_back(k, v); });
    ASSERT_EQ(seen.size(), 3u);
    // The expected values are built as int32_t, float and std::string, the types that were
    // written, so the comparison covers the type along with the content.
    EXPECT_EQ(seen[0], (std::pair<std::string, Engine::SettingValue>{"a", int32_t{1}}));
    EXPECT_EQ(seen[1], (std::pair<std::string, Engine::SettingValue>{"b", 2.0f}));
    EXPECT_EQ(seen[2], (std::pair<std::string, Engine::SettingValue>{"c", std::string("three")}));
}

TEST(Settings, FlushPutsEveryWriteInTheMainFile) {
    TempFolder dir;
    TempFolder copy;
    // This Storage has to stay open until the copy is made. Closing it would fold the log into the
    // main file anyway, and the test would then pass even if Flush did nothing.
    auto storage = Engine::Storage::Open(dir.Path());
    storage->Settings().SetInt("PPHighScore", 3);
    ASSERT_TRUE(storage->Settings().Flush());
    // The main file alone, without its write-ahead log, holds the value.
    std::filesystem::copy_file(dir / "torvella.db", copy / "torvella.db");
    auto fromCopy = Engine::Storage::Open(copy.Path());
    EXPECT_EQ(fromCopy->Settings().GetInt("PPHighScore"), 3);
}

}  // namespace
