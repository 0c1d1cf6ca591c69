/*
 * Checks the level climb: the stored level, the tower length and points that follow from it, and
 * the progress panel and bar that show it. ClimbWorld saves a level and picks the cohort first,
 * then builds the level objects and runs one frame, because the manager takes both in on the way.
 * Outside the cohort the stored level is still read, but panel, bar and extra points stay off.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/SaveFile.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "game/gameplay/GameplayFixture.h"
#include "game/gameplay/ScoreIndicator.h"
#include "game/level_manager/LevelingManager.h"
#include "game/level_manager/LevelsSetup.h"

namespace {

using GameplayTest::World;
using Zentrova::Torvella::Gameplay::ScoreIndicator;

const std::string kKey(LevelingManager::currentLevelSaveKey);

// The run's managers with the levels and the climb as the game builds them,
// for a player in the climb's cohort or not, at a stored level.
struct ClimbWorld : World {
    LevelingManager* climb = nullptr;
    explicit ClimbWorld(bool cohort, std::optional<int> storedLevel = std::nullopt) {
        if (storedLevel) storage().Saves().SaveInt(kKey, *storedLevel);
        platform.cohort = cohort ? "LevelingProgression" : "";
        Zentrova::Torvella::BuildLevels(*scene, "");
        climb = LevelingManager::Instance;
        Frame();
    }
    Engine::GameObject* Panel() { return climb->progressBarParent.Get(); }
    Engine::Slider* Bar() { return climb->levelSlider.Get(); }
    bool FillShown() { return Bar()->fillRect()->gameObject().activeSelf(); }
};

TEST(LevelingClimb, BlocksAndPointsPerLevel) {
    struct Case {
        bool cohort;
        int level, stacks, perBlock, perfectExtra, goalStep;
    };
    // The tower has 5 blocks at level 1 and 2 more per level, so level 4 gives 5 + 3 * 2 = 11. In
    // the climb a block pays the level number, a perfect jump adds level - 1, and the goal step is
    // 25 times the level. Outside it level 3 keeps its 9 blocks, but a block pays 1 and the goal
    // step is 50.
    const Case cases[] = {
        {true, 1, 5, 1, 0, 25}, {true, 3, 9, 3, 2, 75}, {true, 4, 11, 4, 3, 100}, {false, 3, 9, 1, 0, 50}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + (c.cohort ? " climbing" : " not climbing"));
        ClimbWorld w(c.cohort, c.level);
        ASSERT_NE(w.climb, nullptr);
        EXPECT_EQ(w.climb->IsLevelingActive(), c.cohort);
        EXPECT_EQ(w.climb->currentLevel, c.level);
        EXPECT_EQ(w.climb->GetAmountOfStacks(), c.stacks);
        EXPECT_EQ(w.climb->PerfectJumpScore(), c.perfectExtra);
        EXPECT_EQ(w.climb->GetPointCount(), c.goalStep);
        // The game manager sizes the climb's tower from it on its first frame.
        if (c.cohort) {
            EXPECT_EQ(w.gm->levelNumber, c.stacks);
        }
        // A placed block pays the level's points.
        w.BuildTower(3);
        w.chunks->PlatformAt(1)->MoveToFinalPosition();
        EXPECT_EQ(w.chunks->Score(), c.perBlock);
    }
}

TEST(LevelingClimb, StoredLevelSurvivesARestartAndADamagedOneStartsAtOne) {
    auto storage = Engine::Storage::OpenInMemory();
    {
        ClimbWorld w(true);
        // The shared store replaces the world's own one after the first frame, so the two LevelUp
        // calls write level 3 into the store that outlives this scene.
        w.scene->services().Provide<Engine::Storage>(storage.get(), nullptr);
        w.climb->LevelUp();
        w.climb->LevelUp();
    }
    {
        World w;
        // ClimbWorld would read the level inside its constructor, too early to swap the store, so
        // this start is spelled out: store and cohort first, then the levels.
        w.scene->services().Provide<Engine::Storage>(storage.get(), nullptr);
        w.platform.cohort = "LevelingProgression";
        Zentrova::Torvella::BuildLevels(*w.scene, "");
        w.Frame();
        EXPECT_EQ(LevelingManager::Instance->currentLevel, 3);
        EXPECT_EQ(LevelingManager::Instance->GetAmountOfStacks(), 9);
    }

    // Two values lie just outside the ends of the range and one is negative. Each falls back to
    // level 1 with its 5 blocks, and the log names the save key.
    for (int damaged : {-4, 0, LevelingManager::kMaxLevel + 1}) {
        SCOPED_TRACE(damaged);
        Engine::LogCapture log;
        ClimbWorld w(true, damaged);
        EXPECT_EQ(w.climb->currentLevel, 1);
        EXPECT_EQ(w.climb->GetAmountOfStacks(), 5);
        EXPECT_TRUE(log.Contains(kKey));
    }
}

TEST(LevelingPanel, APendingHideIsCancelledByALaterShow) {
    for (bool showAgain : {false, true}) {
        SCOPED_TRACE(showAgain ? "shown again" : "hidden");
        ClimbWorld w(true);
        ASSERT_NE(w.Panel(), nullptr);
        EXPECT_FALSE(w.Panel()->activeSelf());
        w.climb->ShowPanel();
        w.Frame(30);
        EXPECT_TRUE(w.Panel()->activeSelf());
        // The menu opens and hides the panel once its slide-out has played...
        w.climb->HidePanel();
        // Five frames in, the hide is still waiting. The later 60 frames are enough for it to run
        // out, so a panel still shown then means ShowPanel cancelled it.
        w.Frame(5);
        EXPECT_TRUE(w.Panel()->activeSelf());
        // ...and a run starts at once.
        if (showAgain) w.climb->ShowPanel();
        w.Frame(60);
        EXPECT_EQ(w.Panel()->activeSelf(), showAgain);
    }
}

TEST(LevelingPanel, WithoutTheCohortThePanelAndBarStayStill) {
    ClimbWorld w(false);
    w.climb->ShowPanel();
    w.climb->LevelProgress(3);
    w.Frame(30);
    EXPECT_FALSE(w.Panel()->activeSelf());
    EXPECT_EQ(w.Bar()->value(), 0.0f);
}

TEST(LevelingPanel, BarFollowsLandingsAndShowsNoFillWhenEmpty) {
    ClimbWorld w(true, 2);
    EXPECT_EQ(w.Bar()->maxValue(), 7.0f);
    EXPECT_EQ(w.climb->currentLevelText->text(), "2");
    EXPECT_EQ(w.climb->nextLevelText->text(), "3");
    EXPECT_FALSE(w.FillShown());
    w.climb->LevelProgress(2);
    w.Frame(3);  // half of the 0.1 s animation
    EXPECT_GT(w.Bar()->value(), 0.5f);
    EXPECT_LT(w.Bar()->value(), 1.5f);
    // A landing during the animation goes on from where the bar is.
    w.climb->LevelProgress(4);
    w.Frame();
    // Going on from about 1, one frame of six moves the bar to about 1.5; starting again from 0
    // would give about 0.67 and fail. Both figures assume an even pace.
    EXPECT_GT(w.Bar()->value(), 1.0f);
    w.Frame(10);
    EXPECT_EQ(w.Bar()->value(), 4.0f);
    EXPECT_TRUE(w.FillShown());
    w.climb->ResetProgressBar();
    w.Frame(10);
    EXPECT_EQ(w.Bar()->value(), 0.0f);
    EXPECT_FALSE(w.FillShown());

    // On to the next tower: its length, its numbers.
    w.climb->LevelUp();
    // Called after LevelUp so that the bar takes on the new level: 9 blocks, from 3 to 4.
    w.climb->UpdateProgressBar();
    EXPECT_EQ(w.Bar()->maxValue(), 9.0f);
    EXPECT_EQ(w.climb->currentLevelText->text(), "3");
    EXPECT_EQ(w.climb->nextLevelText->text(), "4");
}

TEST(LevelingClimb, MarkersTooCloseToTheScoreAreReset) {
    ClimbWorld w(true);
    auto* high = w.scene->CreateObject("HighScoreMarker")
                     ->AddComponent<ScoreIndicator>(ScoreIndicator::IndicatorStat::HighScore);
    auto* today =
        w.scene->CreateObject("TodayMarker")->AddComponent<ScoreIndicator>(ScoreIndicator::IndicatorStat::TodaysBest);
    // From score 10 the high score is 5 away and today's best 30. The distance at which a marker
    // is reset lies between the two; the test does not pin it further.
    w.chunks->highScore = 15;
    w.chunks->todayScore = 40;
    w.chunks->SetScore(10);
    Engine::LogCapture log;
    w.climb->UpdateIndicators();
    EXPECT_TRUE(high->ScoreAchieved);
    EXPECT_FALSE(today->ScoreAchieved);
    EXPECT_TRUE(log.Contains("Too close to player spawn!:HighScoreMarker Score difference:5"));
    EXPECT_FALSE(log.Contains("TodayMarker"));
}

}  // namespace
