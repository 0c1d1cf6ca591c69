/*
 * Checks how levels and their settings are read from JSON, first on small texts written in the
 * tests and then on the authored file. A good level must arrive with its defaults filled in and
 * convert to the form the spawner takes. A bad one must yield no result and a single error line
 * that names the file and the exact place. The last test reads the authored levels and checks that
 * each mode's levels grow harder.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/ContentErrors.h"
#include "engine/core/Log.h"
#include "game/gameplay/ChunksManager.h"
#include "game/level/LevelData.h"
#include "game/level/LevelSettings.h"
#include "support/ContentChecks.h"

namespace {

using Zentrova::Torvella::Gameplay::GameMode;
using Zentrova::Torvella::Level::Direction;
using Zentrova::Torvella::Level::LevelData;
using Zentrova::Torvella::Level::LevelSettings;
using Zentrova::Torvella::Level::PlatformData;
using Zentrova::Torvella::Level::PlatformProperty;

// The reader is told it stands at "/Levels/3", so places in error messages begin there, as they
// would inside a whole settings file. Broken JSON throws in parse and never reaches the errors.
std::optional<LevelData> Parse(const std::string& text, Engine::ContentErrors& errors) {
    nlohmann::json j = nlohmann::json::parse(text);
    return LevelData::FromJson(Engine::JsonReader(j, "content/levels/test.json", "/Levels/3"), "Test 4", errors);
}

// GetHeight(false) counts all entries, and GetHeight(true) leaves the fireballs out: 12 entries
// with 2 fireballs give 12 and 10.
TEST(LevelDataHeight, FireballsTakeNoPlaceInTheStack) {
    struct Case {
        int entries, fireballs;
    };
    for (Case c : {Case{12, 2}, Case{5, 0}, Case{3, 2}}) {
        LevelData level;
        for (int i = 0; i < c.entries; ++i) {
            PlatformData p;
            // Fireballs somewhere in the middle, never last.
            if (i >= 1 && i <= c.fireballs) p.property = PlatformProperty::Fireball;
            level.platforms.push_back(p);
        }
        EXPECT_EQ(level.GetHeight(false), c.entries);
        EXPECT_EQ(level.GetHeight(true), c.entries - c.fireballs);
    }
}

TEST(LevelDataRead, ReadsTheAuthoredBlocks) {
    Engine::ContentErrors errors;
    // The first block omits its interval and property, which become 0 and Default. The third gives
    // its side as the number 0, which is read as Left just like the word.
    std::optional<LevelData> read = Parse(R"({"name": "Warm Up", "platforms": [
        {"speed": 90, "direction": "Left"},
        {"speed": 140, "interval": 1.5, "direction": "Right", "property": "Fireball"},
        {"speed": 45, "interval": 0.2, "direction": 0, "property": "Default"}]})",
                                          errors);
    ASSERT_TRUE(read) << errors.Text();
    const LevelData& level = *read;
    EXPECT_EQ(level.name, "Warm Up");
    ASSERT_EQ(level.platforms.size(), 3u);
    EXPECT_EQ(level.platforms[0], (PlatformData{90, 0, Direction::Left, PlatformProperty::Default}));
    EXPECT_EQ(level.platforms[1], (PlatformData{140, 1.5f, Direction::Right, PlatformProperty::Fireball}));
    EXPECT_EQ(level.platforms[2].direction, Direction::Left);

    // The spawner's form: sides as -1 / +1, the fireball flag carried over.
    auto preset = level.ToPresetPlatforms();
    // Fireballs keep their entry here although they add no height, because the spawner still has
    // to send them.
    ASSERT_EQ(preset.size(), 3u);
    EXPECT_EQ(preset[0].direction, -1);
    EXPECT_EQ(preset[1].direction, 1);
    EXPECT_TRUE(preset[1].fireball);
    EXPECT_FLOAT_EQ(preset[2].interval, 0.2f);
}

TEST(LevelDataRead, BadEntriesAreRefusedNamingTheLevelAndThePlace) {
    struct Case {
        const char* what;
        const char* platforms;
        const char* where;
    };
    // Each row breaks one rule, so exactly one error is expected. Only the first block may leave
    // out its interval; the same omission in the second is an error. Fields with unknown names are
    // refused as well, so a typing mistake cannot silently fall back to a default.
    const Case cases[] = {
        {"speed 0", R"([{"speed": 0, "direction": "Left"}])", "/platforms/0/speed"},
        {"negative speed", R"([{"speed": 90, "direction": "Left"}, {"speed": -5, "interval": 1, "direction": "Left"}])",
         "/platforms/1/speed"},
        {"speed as text", R"([{"speed": "fast", "direction": "Left"}])", "/platforms/0/speed"},
        {"no speed", R"([{"direction": "Left"}])", "/platforms/0/speed"},
        {"negative interval",
         R"([{"speed": 90, "direction": "Left"}, {"speed": 90, "interval": -1, "direction": "Left"}])",
         "/platforms/1/interval"},
        {"no interval after the first", R"([{"speed": 90, "direction": "Left"}, {"speed": 90, "direction": "Left"}])",
         "/platforms/1/interval"},
        {"unknown side", R"([{"speed": 90, "direction": "Up"}])", "/platforms/0/direction"},
        {"no side", R"([{"speed": 90}])", "/platforms/0/direction"},
        {"unknown property", R"([{"speed": 90, "direction": "Left", "property": "Ice"}])", "/platforms/0/property"},
        {"misspelt field", R"([{"speed": 90, "direction": "Left", "intreval": 1}])", "/platforms/0/intreval"},
        {"entry not an object", R"([90])", "/platforms/0"},
        {"no blocks", R"([])", "/platforms"},
        {"fireball last",
         R"([{"speed": 90, "direction": "Left"}, {"speed": 90, "interval": 1, "direction": "Left", "property": "Fireball"}])",
         "/platforms/1/property"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::ContentErrors errors;
        // The level's own name, "Ember 4", must appear in the error, not the "Test 4" that Parse
        // passes along.
        EXPECT_FALSE(Parse(std::string(R"({"name": "Ember 4", "platforms": )") + c.platforms + "}", errors));
        // The colon closes the path, so "/platforms" is not satisfied by an error about
        // "/platforms/0/speed".
        const std::string where = std::string("/Levels/3") + c.where + ":";
        EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {"content/levels/test.json", where, "(level \"Ember 4\")"}));
    }
}

// Builds a valid category with one level of one block, so that only the name or mode passed in can
// be wrong. Both go into the text unescaped and must not contain quotes.
nlohmann::json Category(const char* name, const char* mode) {
    return nlohmann::json::parse(
        std::string(R"({"Name": ")") + name + R"(", "ID": 0, "Mode": ")" + mode +
        R"(", "Theme": null, "Levels": [{"platforms": [{"speed": 90, "direction": "Left"}]}]})");
}

TEST(LevelSettingsRead, RefusesSettingsTheRunCannotUse) {
    struct Case {
        const char* what;
        nlohmann::json settings;
        const char* where;
    };
    // The scale rows use an empty category list, which is accepted, so the scale is the only
    // error. Names are compared without regard to case: "Fire" and "fire" clash, and the second
    // one is reported.
    const Case cases[] = {
        {"slow scale 0", {{"slowTimeScale", 0}, {"LevelCategories", nlohmann::json::array()}}, "/slowTimeScale"},
        {"fast scale below 0", {{"fastTimeScale", -1}, {"LevelCategories", nlohmann::json::array()}}, "/fastTimeScale"},
        {"unknown mode", {{"LevelCategories", {Category("A", "Turbo")}}}, "/LevelCategories/0/Mode"},
        {"one name twice",
         {{"LevelCategories", {Category("Fire", "Fireball"), Category("fire", "Standard")}}},
         "/LevelCategories/1"},
        {"category without levels",
         {{"LevelCategories", {{{"Name", "A"}, {"ID", 0}, {"Mode", "Standard"}, {"Levels", nlohmann::json::array()}}}}},
         "/LevelCategories/0/Levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine::ContentErrors errors;
        // Settings are read from the root of the file, so the expected places have no prefix.
        EXPECT_EQ(LevelSettings::FromJson(Engine::JsonReader(c.settings, "content/levels/settings.json"), errors),
                  nullptr);
        EXPECT_TRUE(TorvellaTest::OneErrorLine(errors, {"content/levels/settings.json", std::string(c.where) + ":"}));
    }
}

// The authored levels: every mode has its category of at least 12 levels that
// grow from short and slow to long and quick.
TEST(LevelContent, EveryModeHasTwelveLevelsRisingInDifficulty) {
    Engine::ContentErrors errors;
    auto settings = LevelSettings::Load(LevelSettings::kDefaultFile, errors);
    // Stops here if loading failed, as the lines after it dereference the settings.
    ASSERT_TRUE(settings) << errors.Text();
    ASSERT_EQ(settings->LevelCategories.size(), 5u);
    // The order counts too: categories are compared with this list by position.
    const std::pair<const char*, GameMode> expected[] = {{"Standard", GameMode::Standard},
                                                         {"SlowMotion", GameMode::SlowMotion},
                                                         {"HighSpeed", GameMode::HighSpeed},
                                                         {"PerfectJumps", GameMode::PerfectJumps},
                                                         {"Fireball", GameMode::Fireball}};
    for (size_t c = 0; c < 5; ++c) {
        const auto& category = settings->LevelCategories[c];
        SCOPED_TRACE(category.Name);
        EXPECT_EQ(category.Name, expected[c].first);
        EXPECT_EQ(category.Mode, expected[c].second);
        ASSERT_GE(category.Levels.size(), 12u);
        // Averages the waits between blocks. The first entry is skipped because nothing comes
        // before it: intervals of 0, 1.5 and 0.2 give 1.7 / 2 = 0.85. A level needs at least two
        // entries for this.
        auto meanInterval = [](const LevelData& l) {
            float sum = 0;
            for (size_t i = 1; i < l.platforms.size(); ++i) sum += l.platforms[i].interval;
            return sum / static_cast<float>(l.platforms.size() - 1);
        };
        // Neighbouring levels may be equally tall but never shrink; the strict check after the
        // loop makes sure the category grows overall.
        for (size_t l = 1; l < category.Levels.size(); ++l)
            EXPECT_GE(category.Levels[l]->GetHeight(true), category.Levels[l - 1]->GetHeight(true))
                << "level " << l + 1;
        const LevelData& first = *category.Levels.front();
        const LevelData& last = *category.Levels.back();
        EXPECT_GT(last.GetHeight(true), first.GetHeight(true));
        // The two heights differ by exactly the fireballs, so subtracting them gives their number.
        const int firstFireballs = first.GetHeight(false) - first.GetHeight(true);
        const int lastFireballs = last.GetHeight(false) - last.GetHeight(true);
        // Fireball levels must get harder through more fireballs, and their intervals are left
        // open. In the other modes fireballs are absent from the last level and the waits must get
        // shorter.
        if (category.Mode == GameMode::Fireball) {
            EXPECT_GE(firstFireballs, 1);
            EXPECT_GT(lastFireballs, firstFireballs);
        } else {
            EXPECT_EQ(lastFireballs, 0);
            EXPECT_LT(meanInterval(last), meanInterval(first));
        }
    }
    // A scale of 1 is normal speed, so the slow and fast scales must lie on either side of it.
    EXPECT_LT(settings->slowTimeScale, 1.0f);
    EXPECT_GT(settings->fastTimeScale, 1.0f);
}

}  // namespace
