/*
 * Runs the level manager inside a gameplay world and checks how authored levels start, finish, are
 * counted and are stored. Settings supplies five categories, LevelWorld hands them to the manager
 * before its first frame, and the tests then go through StartLevel, Complete and the completion
 * flags. Those flags live twice, in levelsComplete and in the save store under a key made of
 * category and level index. Indexes start at zero, while PlatformAt and the level option count
 * from one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/SaveFile.h"
#include "game/gameplay/GameplayFixture.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/level_manager/LevelManager.h"

namespace {

using GameplayTest::World;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::GameMode;
using Zentrova::Torvella::Level::Direction;
using Zentrova::Torvella::Level::LevelCategory;
using Zentrova::Torvella::Level::LevelData;
using Zentrova::Torvella::Level::LevelSettings;
using Zentrova::Torvella::Level::PlatformData;
using Zentrova::Torvella::Level::PlatformProperty;
using Levels = Zentrova::Torvella::LevelManager::LevelManager;

std::shared_ptr<const LevelData> Level(std::initializer_list<PlatformData> blocks) {
    auto l = std::make_shared<LevelData>();
    l->platforms = blocks;
    return l;
}

const PlatformData kFire{120, 1.0f, Direction::Right, PlatformProperty::Fireball};

// One category per mode; the Standard one has two levels.
std::shared_ptr<LevelSettings> Settings(int standardLevels = 2) {
    auto s = std::make_shared<LevelSettings>();
    s->slowTimeScale = 0.5f;
    s->fastTimeScale = 1.5f;
    s->fireball = "Fireball";
    auto add = [&](const char* name, GameMode mode, int count) {
        LevelCategory c;
        c.Name = name;
        // Read before push_back, so the ID equals the category's index: 0 for Standard up to 4 for
        // Fireball.
        c.ID = static_cast<int>(s->LevelCategories.size());
        c.Mode = mode;
        // Every level gets the same four blocks, with kFire third. The tests lean on this order:
        // block 2 has speed 60, block 3 may become a fireball, and block 4 is the top.
        for (int i = 0; i < count; ++i)
            c.Levels.push_back(
                Level({{90, 0, Direction::Right}, {60, 1.0f, Direction::Left}, kFire, {90, 0.2f, Direction::Left}}));
        s->LevelCategories.push_back(std::move(c));
    };
    add("Standard", GameMode::Standard, standardLevels);
    add("SlowMotion", GameMode::SlowMotion, 1);
    add("HighSpeed", GameMode::HighSpeed, 1);
    add("PerfectJumps", GameMode::PerfectJumps, 1);
    add("Fireball", GameMode::Fireball, 1);
    return s;
}

// The run's managers with the level manager; a "Fireball" template besides the block.
struct LevelWorld : World {
    Levels* levels = nullptr;
    explicit LevelWorld(std::shared_ptr<LevelSettings> settings = Settings()) {
        scene->RegisterTemplate(
            "Fireball", [](Engine::Scene& s, Engine::Transform* parent) { return s.CreateObject("Fireball", parent); });
        levels = scene->CreateObject("LevelManager")->AddComponent<Levels>();
        // Must be set before the Frame below, since the completion flags are loaded and sized from
        // the settings during the first frame.
        levels->levelSettings = std::move(settings);
        gm->resetTime = 0;  // a finished run goes back to idle at once
        Frame();
    }
    // Tops the tower of the run and lets the game settle.
    void Complete() {
        gm->runCompleted();
        Frame(2);
    }
};

TEST(LevelManagerStart, EachModeSetsItsTimeAndBuildsTheAuthoredTower) {
    struct Case {
        int category;
        GameMode mode;
        float scale, step;
    };
    // Slow motion shrinks the fixed step with the time scale, 1/60 * 0.5 = 1/120, while high speed
    // keeps 1/60 instead of lengthening it to 1/40.
    const Case cases[] = {{0, GameMode::Standard, 1.0f, 1 / 60.0f},
                          {1, GameMode::SlowMotion, 0.5f, 1 / 120.0f},
                          {2, GameMode::HighSpeed, 1.5f, 1 / 60.0f},
                          {3, GameMode::PerfectJumps, 1.0f, 1 / 60.0f},
                          {4, GameMode::Fireball, 1.0f, 1 / 60.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        LevelWorld w;
        ASSERT_TRUE(w.levels->StartLevel(c.category, 0));
        EXPECT_TRUE(w.gm->gameStarted);
        EXPECT_EQ(w.gm->gameMode, c.mode);
        EXPECT_FLOAT_EQ(w.scene->time().timeScale(), c.scale);
        EXPECT_FLOAT_EQ(w.scene->time().fixedDeltaTime(), c.step);
        // PlatformAt(2) is the block authored at 60. Its speed is divided by the time scale,
        // giving 120 at scale 0.5 and 40 at 1.5, and scaled time brings both back to 60.
        ASSERT_EQ(w.chunks->PlatformCount(), 4);
        // Blocks keep their authored pace in real time.
        EXPECT_FLOAT_EQ(w.chunks->PlatformAt(2)->_platformValues.Speed(), 60.0f / c.scale);
        // The fireball property takes effect in Fireball mode alone; in the other modes the same
        // entry is built as an ordinary block.
        EXPECT_EQ(w.chunks->PlatformAt(3)->isFireball, c.mode == GameMode::Fireball);
        // A fireball takes no place in the stack: the top block sits at GetHeight(true) - 1.
        const int height = w.levels->ActiveLevelData->GetHeight(c.mode == GameMode::Fireball);
        EXPECT_FLOAT_EQ(w.chunks->PlatformAt(4)->transform().localPosition().y, static_cast<float>(height - 1));
    }
}

TEST(LevelManagerStart, RestartWithNoLevelMadeActiveUsesTheFirstLevel) {
    auto settings = Settings();
    std::swap(settings->LevelCategories[0], settings->LevelCategories[4]);  // the first category is Fireball
    LevelWorld w(settings);
    EXPECT_FALSE(w.levels->activeDataSet);
    w.gm->GameStartLevel();
    EXPECT_TRUE(w.levels->activeDataSet);
    EXPECT_EQ(w.levels->ActiveLevelData, settings->LevelCategories[0].Levels[0]);
    EXPECT_EQ(w.gm->gameMode, GameMode::Fireball);
    EXPECT_TRUE(w.chunks->PlatformAt(3)->isFireball);
}

TEST(LevelManagerCompletion, FirstCompletionPaysAndNotifiesOnceARepeatOnlyStores) {
    LevelWorld w;
    w.gm->currencyEnabled = true;
    w.gm->currencyObject = "Coin";
    w.log->Listen({"UpdateCurrency", "OnLevelCompleted"});
    // The first round finishes the level for the first time, the second repeats it with the flag
    // already set. Both must leave the flag stored, but the counts after the loop allow one event
    // of each name.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(w.levels->StartLevel(1, 0));
        w.Frame();
        w.Complete();
        EXPECT_EQ(w.gm->phase(), GameManager::Phase::Idle);
        EXPECT_TRUE(w.levels->GetLevelCompleted(1, 0));
        EXPECT_EQ(w.storage().Saves().LoadBool("Torvella_LevelComplete_1_0"), true);
    }
    ASSERT_EQ(w.log->Count("OnLevelCompleted"), 1);
    ASSERT_EQ(w.log->Count("UpdateCurrency"), 1);
    // The order of the two events is left open, so the reward is found by name. Entry 1 exists
    // here because both counts were asserted above.
    const auto& reward = w.log->entries[0].name == "UpdateCurrency" ? w.log->entries[0] : w.log->entries[1];
    EXPECT_EQ(reward.args[0].AsInt(), w.gm->levelCompleteReward);
    EXPECT_EQ(reward.args[1].AsInt(), GameManager::kRewardCode);
}

// A Standard category plays with the endless rules, but its tower is the
// authored one: it is neither grown on top nor left uncounted when topped.
TEST(LevelManagerCompletion, StandardCategoryLevelIsToppedAndCounted) {
    LevelWorld w;
    w.gm->endlessLevelNumber = 10;
    w.log->Listen({"OnLevelCompleted"});
    ASSERT_TRUE(w.levels->StartLevel(0, 1));
    w.Frame();
    // Block 3 of 4 is below the top, so the check fails there and passes at 4. The count staying
    // at 4 shows that neither call added blocks.
    EXPECT_FALSE(w.chunks->completionCheck(3));
    EXPECT_TRUE(w.chunks->completionCheck(4));
    EXPECT_EQ(w.chunks->PlatformCount(), 4);
    w.Complete();
    EXPECT_TRUE(w.levels->GetLevelCompleted(0, 1));
    EXPECT_EQ(w.log->Count("OnLevelCompleted"), 1);
    EXPECT_EQ(w.gm->endlessLevelNumber, 10);

    // An endless run afterwards grows as before.
    w.gm->GameStart();
    w.Frame();
    const int built = w.chunks->PlatformCount();
    // Two below the top is close enough to make an endless tower grow, which the authored one did
    // not do even at its top.
    w.chunks->completionCheck(built - 2);
    EXPECT_GT(w.chunks->PlatformCount(), built);
}

TEST(LevelManagerCompletion, CountsPerCategoryAndInAll) {
    LevelWorld w;
    w.levels->SaveLevelCompleted(0, 0, true);
    w.levels->SaveLevelCompleted(0, 1, true);
    w.levels->SaveLevelCompleted(4, 0, true);
    w.levels->SaveLevelCompleted(4, 0, false);
    EXPECT_EQ(w.levels->CategoryGetLevelCount(0), 2);
    EXPECT_EQ(w.levels->CategoryGetLevelCompletedCount(0), 2);
    EXPECT_TRUE(w.levels->CategoryGetComplete(0));
    EXPECT_EQ(w.levels->CategoryGetLevelCompletedCount(4), 0);
    EXPECT_FALSE(w.levels->CategoryGetComplete(4));
    // Two Standard levels plus one in each of the other four categories make 6.
    EXPECT_EQ(w.levels->TotalGetLevelCount(), 6);
    EXPECT_EQ(w.levels->TotalGetLevelCompletedCount(), 2);
    // Category 9 does not exist. It counts as empty yet not as complete, so zero out of zero does
    // not pass for finished.
    EXPECT_EQ(w.levels->CategoryGetLevelCount(9), 0);
    EXPECT_FALSE(w.levels->CategoryGetComplete(9));
    EXPECT_FALSE(w.levels->GetLevelCompleted(-1, 0));
}

TEST(LevelManagerCompletion, FlagsSurviveARestartWhateverTheLevelsAreNow) {
    auto storage = Engine::Storage::OpenInMemory();
    {
        LevelWorld w;
        // Opened after the world, so it takes over from the world's own storage and the saves
        // below land in the store that outlives this block.
        Engine::Storage::ThreadScope storeScope2(*storage);
        w.levels->SaveLevelCompleted(0, 1, true);
        w.levels->SaveLevelCompleted(4, 0, true);
    }
    EXPECT_EQ(storage->Saves().LoadBool("Torvella_LevelComplete_0_1"), true);
    for (int standardLevels : {1, 2, 5}) {
        SCOPED_TRACE(standardLevels);
        World w;
        Engine::Storage::ThreadScope storeScope3(*storage);
        auto* levels = w.scene->CreateObject("LevelManager")->AddComponent<Levels>();
        levels->levelSettings = Settings(standardLevels);
        // Flags read before, from another set of levels.
        levels->levelsComplete = {{true}};
        // Loading replaces the old flags: level 0 of Standard goes back to false because the store
        // has nothing for it. The stored flag for level 1 counts when that level exists, so the
        // total is 1 with one Standard level and 2 otherwise.
        w.Frame();
        EXPECT_EQ(levels->levelsComplete[0].size(), static_cast<size_t>(standardLevels));
        EXPECT_EQ(levels->GetLevelCompleted(0, 0), false);
        EXPECT_EQ(levels->GetLevelCompleted(0, 1), standardLevels >= 2);
        EXPECT_TRUE(levels->GetLevelCompleted(4, 0));
        EXPECT_EQ(levels->TotalGetLevelCompletedCount(), standardLevels >= 2 ? 2 : 1);
    }
}

TEST(LevelManagerCompletion, ALevelThatIsNotThereIsLoggedAndNothingIsStored) {
    LevelWorld w;
    w.log->Listen({"OnLevelCompleted"});
    Engine::LogCapture log;
    // Three requests for levels that do not exist: category 7 of 5, level 5 of 2, and level 3 in a
    // category with one level. Together they log three errors.
    w.levels->ActiveCategoryID = 7;
    w.levels->ActiveLevelCompleted();
    w.levels->SaveLevelCompleted(0, 5, true);
    EXPECT_FALSE(w.levels->StartLevel(2, 3));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 3);
    EXPECT_EQ(w.log->Count("OnLevelCompleted"), 0);
    EXPECT_FALSE(w.storage().Saves().Exists("Torvella_LevelComplete_7_0"));
    EXPECT_FALSE(w.storage().Saves().Exists("Torvella_LevelComplete_0_5"));
    EXPECT_FALSE(w.gm->gameStarted);
}

TEST(LevelManagerOption, CategoryByNameAndLevelFromOne) {
    LevelWorld w;
    struct Case {
        const char* option;
        int category, level;  // -1: refused
    };
    // Names match without regard to case, and the number is turned into an index, so Standard:2
    // gives level 1. With two Standard levels, 3 is past the end and 0 is before the start;
    // trailing letters as in 1x are refused too.
    const Case cases[] = {{"SlowMotion:1", 1, 0}, {"fireball:1", 4, 0},  {"Standard:2", 0, 1},   {"Standard:3", -1, 0},
                          {"Standard:0", -1, 0},  {"Standard:x", -1, 0}, {"Standard:1x", -1, 0}, {"Standard:", -1, 0},
                          {"Standard", -1, 0},    {"Turbo:1", -1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        int category = -1, level = -1;
        std::string error;
        const bool ok = w.levels->ParseLevelOption(c.option, category, level, error);
        EXPECT_EQ(ok, c.category >= 0);
        if (ok) {
            EXPECT_EQ(category, c.category);
            EXPECT_EQ(level, c.level);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
