/*
 * Builds towers through the spawner and checks the plan behind them: sides, speeds, arrival times,
 * coins, growth, completion, scoring and which blocks are drawn. Most tests set ranges and a level
 * number on the managers, build with BuildTower or with InitValues followed by StartGame, and then
 * read the blocks back by number, counted from 1 at the bottom. The spawner carries the side
 * pattern and the coin count from one run into the next, so tests about that build twice in the
 * same world. The last test covers the stored byte form of a block's values.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/TextMesh.h"
#include "engine/storage/SaveFile.h"
#include "game/gameplay/CurrencyObject.h"
#include "game/gameplay/GameplayFixture.h"

namespace GameplayTest {
namespace {

using Zentrova::Torvella::Level::CurrencyObject;
using Zentrova::Torvella::Level::PresetPlatform;

// Lists the sides from the bottom up. PlatformAt counts from 1, so the loop includes PlatformCount
// itself.
std::vector<float> Directions(const ChunksManager& chunks) {
    std::vector<float> out;
    for (int i = 1; i <= chunks.PlatformCount(); ++i) out.push_back(chunks.PlatformAt(i)->_platformValues.Direction());
    return out;
}

// With clusters of 3 and four blocks, the first run ends one block into a right-hand cluster. The
// second run finishes that cluster with two more before it changes sides, which gives 1, 1, -1,
// -1.
TEST(TowerBuildTest, SidesAlternateByClusterAndContinueIntoTheNextRun) {
    struct Case {
        int cluster;
        std::vector<float> firstRun, secondRun;
    };
    const Case cases[] = {
        {1, {-1, 1, -1, 1}, {-1, 1, -1, 1}},
        {3, {-1, -1, -1, 1}, {1, 1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("cluster " + std::to_string(c.cluster));
        World world;
        // Equal ends of the range pin the random cluster size, so the sides can be written down in
        // advance.
        world.chunks->lowClusterSize = world.chunks->highClusterSize = c.cluster;
        world.chunks->lowSpeed = 80;
        world.chunks->highSpeed = 140;
        world.chunks->lowInterval = 1;
        world.chunks->highInterval = 2;
        // The level number sets the tower's height, here four blocks to match the expected lists.
        world.gm->levelNumber = 4;
        world.chunks->InitValues();
        world.chunks->StartGame();
        EXPECT_EQ(Directions(*world.chunks), c.firstRun);
        // Speeds come in runs of the cluster length: each cluster draws one value.
        const auto& v = world.chunks->pValuesList;
        // Blocks 1 and 3 lie in one cluster and share its speed. With clusters of 1, neighbours
        // get separate draws from 80 to 140 and should differ.
        if (c.cluster == 3) {
            EXPECT_EQ(world.chunks->PlatformAt(1)->_platformValues.Speed(),
                      world.chunks->PlatformAt(3)->_platformValues.Speed());
        } else {
            EXPECT_NE(v[0].Speed(), v[1].Speed());
        }
        // Planning again in the same world, not a new one, is what lets the pattern continue.
        world.chunks->InitValues();
        world.chunks->StartGame();
        EXPECT_EQ(Directions(*world.chunks), c.secondRun);
    }
}

TEST(TowerBuildTest, BlocksArriveOnePlannedIntervalAfterTheOther) {
    World world;
    world.chunks->lowClusterSize = world.chunks->highClusterSize = 1;
    world.chunks->lowSpeed = 80;
    world.chunks->highSpeed = 140;
    world.chunks->lowInterval = 0.8f;
    world.chunks->highInterval = 2.0f;
    world.gm->levelNumber = 6;
    world.chunks->InitValues();
    world.chunks->StartGame();
    ASSERT_EQ(world.chunks->PlatformCount(), 6);
    const PlatformValues& first = world.chunks->PlatformAt(1)->_platformValues;
    EXPECT_FLOAT_EQ(first.DelayAfterLevelStart(), 0.0f);
    // A block sweeps 180 units, so at a speed of 90 it would travel for 2 seconds.
    EXPECT_FLOAT_EQ(first.TimeToTravel(), 180.0f / first.Speed());
    for (int i = 2; i <= 6; ++i) {
        const PlatformValues& prev = world.chunks->PlatformAt(i - 1)->_platformValues;
        const PlatformValues& cur = world.chunks->PlatformAt(i)->_platformValues;
        // The interval is kept between arrivals and not between starts. A slow block therefore has
        // to set off earlier, possibly before the one below it, which is why the schedule needs
        // sorting.
        EXPECT_NEAR(cur.TimeToReach(), prev.TimeToReach() + prev.Delay(), 1e-4f) << "block " << i;
        EXPECT_EQ(world.chunks->PlatformAt(i)->idx, i);
        // Numbers start at 1 and heights at 0, so block 6 lies at height 5.
        EXPECT_FLOAT_EQ(world.chunks->PlatformAt(i)->currentY, static_cast<float>(i - 1));
    }
    // The schedule list is sorted by start time.
    for (size_t i = 1; i < world.chunks->pValuesList.size(); ++i)
        EXPECT_LE(world.chunks->pValuesList[i - 1].DelayAfterLevelStart(),
                  world.chunks->pValuesList[i].DelayAfterLevelStart());
}

TEST(TowerBuildTest, PresetEntriesGiveTheirStartAndArrivalTimes) {
    World world;
    // Each entry gives speed, interval, side and the fireball flag. An interval is the wait after
    // the previous arrival.
    world.chunks->levelData = std::vector<PresetPlatform>{{90, 0, 1, false}, {90, 2, -1, false}, {45, 3, 1, false}};
    world.chunks->InitValues();
    world.chunks->StartGame();
    const auto& v = world.chunks->presetValuesList;
    ASSERT_EQ(v.size(), 3u);
    // Arrivals add up as 180 / 90 = 2, then 2 + 2 = 4, then 4 + 3 = 7. Each start is the arrival
    // minus the travel time, so the slow third block, which travels 180 / 45 = 4 seconds, starts
    // at 3.
    const float starts[] = {0, 2, 3}, arrivals[] = {2, 4, 7};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_NEAR(v[i].DelayAfterLevelStart(), starts[i], 1e-5f);
        EXPECT_NEAR(v[i].TimeToReach(), arrivals[i], 1e-5f);
    }
    // The last block has no successor to wait for, so its delay is 0.
    EXPECT_FLOAT_EQ(v[2].Delay(), 0.0f);
    EXPECT_EQ(world.chunks->PlatformAt(2)->_platformValues.Direction(), -1.0f);
    EXPECT_FALSE(world.chunks->levelData.has_value());  // used once
}

TEST(TowerBuildTest, EveryNthBlockCarriesACoinCountedAcrossRuns) {
    World world;
    world.gm->currencyEnabled = true;
    world.gm->currencyObject = "Coin";
    // The range must be pinned before the first frame, as the gap is drawn there.
    world.gm->currencyRangeMin = world.gm->currencyRangeMax = 5;
    world.Frame();  // the spawner draws its first gap on its first frame
    std::vector<int> withCoin;
    for (int run = 0; run < 2; ++run) {
        world.BuildTower(7);
        for (int i = 1; i <= 7; ++i)
            if (world.chunks->PlatformAt(i)->gameObject().GetComponentInChildren<CurrencyObject>(true))
                withCoin.push_back(run * 7 + i);
    }
    // Two runs of seven number the blocks 1 to 14. The second coin is block 10, the third of run
    // two; a count that restarted with each run would give 12.
    EXPECT_EQ(withCoin, (std::vector<int>{5, 10}));
}

TEST(TowerBuildTest, CoinsNeedTheCurrencyCohort) {
    World world;
    world.gm->currencyObject = "Coin";
    // A gap of 1 would put a coin on each block, so finding none shows that currencyEnabled, left
    // unset here, decides.
    world.gm->currencyRangeMin = world.gm->currencyRangeMax = 1;
    world.Frame();
    world.BuildTower(5);
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(world.chunks->PlatformAt(i)->gameObject().GetComponentInChildren<CurrencyObject>(true), nullptr);
}

TEST(TowerBuildTest, EndlessTowerStaysAheadAndNeverCompletes) {
    World world;
    // A tower of 12 lies past this number and counts as endless.
    world.gm->endlessLevelNumber = 10;
    world.BuildTower(12);
    // The check keeps ten blocks ahead of the one reached: at 5 the tower grows to 15, and at 15
    // to 25. It returns false even for the top block, since there is no end to reach.
    EXPECT_FALSE(world.chunks->completionCheck(5));
    EXPECT_EQ(world.chunks->PlatformCount(), 15);
    EXPECT_EQ(world.chunks->order.size(), 15u);
    EXPECT_EQ(world.chunks->PlatformAt(15)->idx, 15);
    // Added blocks carry on the numbering and the heights without a gap.
    EXPECT_FLOAT_EQ(world.chunks->PlatformAt(15)->currentY, 14.0f);
    EXPECT_FALSE(world.chunks->completionCheck(15));
    EXPECT_EQ(world.chunks->PlatformCount(), 25);
}

TEST(TowerBuildTest, TopBlockCompletesAFixedTowerAndTheNextOneIsTaller) {
    World world;
    // With 0 here the tower of 100 stays fixed and can be completed.
    world.gm->endlessLevelNumber = 0;
    world.gm->gameStarted = true;
    world.BuildTower(100);
    EXPECT_FALSE(world.chunks->completionCheck(99));
    // Goes through the block itself, so the path from a landed block to the spawner and on to the
    // manager is covered too.
    world.chunks->PlatformAt(100)->completionCheck();
    EXPECT_TRUE(world.gm->clearedGame);
    EXPECT_EQ(world.gm->levelNumber, 101);
    // The new level is saved at once, not only held in memory.
    EXPECT_EQ(world.storage().Saves().LoadInt("CurrentLevel"), 101);
    world.BuildTower(world.gm->levelNumber);
    EXPECT_EQ(world.chunks->PlatformCount(), 101);
}

TEST(TowerBuildTest, OnlyANewHighestBlockScoresAndSpeedsUp) {
    World world;
    world.chunks->timescaleIncrease = 0.05f;
    world.log->Listen({"OnScoreIncrease"});
    world.BuildTower(5);
    Platform& second = *world.chunks->PlatformAt(2);
    Platform& first = *world.chunks->PlatformAt(1);

    // The second block is placed before the first. The score becomes 1 and not 2, because it
    // counts new highest placements and not height.
    world.chunks->platformOnPlace(second);
    EXPECT_EQ(world.chunks->Score(), 1);
    EXPECT_FLOAT_EQ(world.scene->time().timeScale(), 1.05f);
    EXPECT_EQ(world.log->Count("OnScoreIncrease"), 1);

    // Below the highest: no score, no speed-up, still a placement.
    world.chunks->platformOnPlace(first);
    EXPECT_EQ(world.chunks->Score(), 1);
    EXPECT_FLOAT_EQ(world.scene->time().timeScale(), 1.05f);
    EXPECT_EQ(world.chunks->currentPlatformsCount, 2);

    // A block that came to rest and is then landed on is one placement.
    world.chunks->platformOnPlace(second);
    EXPECT_EQ(world.chunks->currentPlatformsCount, 2);
}

TEST(TowerBuildTest, ScoreCounterShowsZeroOrARunningScoreOnly) {
    World world;
    Engine::GameObject* label = world.scene->CreateObject("Score");
    auto* text = label->AddComponent<Engine::TextMesh>();
    // A text that none of the calls below would write, so an untouched label can be told from an
    // updated one.
    text->text = "7";
    world.chunks->scoreCounter = text;
    // Before the run starts a score of 4 is kept off the label, but a reset to 0 is written even
    // then.
    world.chunks->SetScore(4);
    EXPECT_EQ(text->text, "7");
    world.chunks->SetScore(0);
    EXPECT_EQ(text->text, "0");
    world.gm->gameStarted = true;
    world.chunks->SetScore(3);
    EXPECT_EQ(text->text, "3");
}

TEST(TowerBuildTest, MissingBlockTemplateIsReportedAndTheRunStillHasBlocks) {
    World world;
    // Names a template that was never registered, so asking for a block from this theme fails.
    struct NoBlocks : Zentrova::Torvella::Gameplay::IThemeBlocks {
        int ThemeIndex() const override { return 1; }
        std::string ThemeName() const override { return "Broken"; }
        std::vector<std::string> StackObjects() const override { return {"NoSuchBlock"}; }
        std::vector<std::string> LeftStackObjects() const override { return {}; }
        std::vector<std::string> RightStackObjects() const override { return {}; }
        std::string GetRandomThemeBlock() override { return "NoSuchBlock"; }
        std::string GetDirectionBlock(int) override { return {}; }
        void ApplyBlockMaterial(Engine::GameObject&) override {}
    } theme;
    // Plugged in before the tower is built, as the blocks are requested during the build.
    Engine::ServicePlug<Zentrova::Torvella::Gameplay::IThemeBlocks> themePlug(Engine::Scene::Current()->services(),
                                                                              &theme);
    Engine::LogCapture capture;
    world.BuildTower(3);
    EXPECT_TRUE(capture.Contains("Failed to get platform - check your current theme's settings! (Theme: Broken)"));
    // The failed lookups cost no blocks: plain ones stand in, and the tower keeps its planned
    // height.
    EXPECT_EQ(world.chunks->PlatformCount(), 3);
    world.Frame();  // the plain first block still sets off, with a body to land on
    EXPECT_TRUE(world.chunks->PlatformAt(1)->IsSwinging());
    EXPECT_NE(world.chunks->PlatformAt(1)->rb, nullptr);
}

TEST(TowerBuildTest, BlocksFarAboveTheFigureAreNotDrawn) {
    World world;
    // The limit is measured from the figure's height and includes the block exactly on it.
    world.chunks->disableRenderingAbovePlayerY = 3;
    world.BuildTower(10);
    auto drawn = [&](int idx) { return world.chunks->PlatformAt(idx)->renderers().front()->visible(); };
    EXPECT_TRUE(drawn(4));   // height 3
    EXPECT_FALSE(drawn(5));  // height 4
    world.gm->gameStarted = true;
    // With the figure at 4 the limit moves to 4 + 3 = 7, which is block 8.
    world.player->transform().SetPosition(glm::vec3(0.0f, 4.0f, -8.7f));
    world.Frame();
    EXPECT_TRUE(drawn(8));
    EXPECT_FALSE(drawn(9));
    // Moving down must hide blocks again, not only reveal more on the way up.
    world.player->transform().SetPosition(glm::vec3(0.0f, 0.0f, -8.7f));
    world.Frame();
    EXPECT_FALSE(drawn(5));
}

TEST(PlatformValuesTest, StoredFormRoundTripsAllSixValues) {
    PlatformValues v;
    v.SetTimeToTravel(1.25f);
    v.SetDistance(180);
    v.SetSpeed(144);
    v.SetDirection(-1);
    v.SetDelay(1.4f);
    v.SetDelayAfterLevelStart(-0.35f);
    std::string bytes = v.Serialize();
    // Six values of four bytes each. TimeToReach is not among them, as it follows from the others.
    ASSERT_EQ(bytes.size(), 24u);
    size_t at = 0;
    auto back = PlatformValues::Deserialize(bytes, at);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, v);
    EXPECT_EQ(at, 24u);
    // Only 20 bytes remain from position 4. The read is refused and the position stays put, so a
    // caller can tell that nothing was consumed.
    size_t short_at = 4;
    EXPECT_FALSE(PlatformValues::Deserialize(bytes, short_at));
    EXPECT_EQ(short_at, 4u);
    // The arrival time is the start plus the travel, -0.35 + 1.25 = 0.9.
    EXPECT_EQ(v.ToString(),
              "Distance: 180 Speed: 144 Direction: -1 Delay: 1.4 DelayAfterLevelStart: -0.35 TimeToTravel: 1.25 "
              "TimeToReach: 0.9");
}

}  // namespace
}  // namespace GameplayTest
