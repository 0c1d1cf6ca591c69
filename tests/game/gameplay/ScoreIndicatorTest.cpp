/*
 * Drives the score markers through real frames of a small scene and checks which ones show, where
 * they stand, what passing one sets off and what arms it again. A test builds a MarkerWorld,
 * writes the spawner's stored scores, gives the run a score and then steps frames, so that the
 * markers react through their own updates. The order matters: the world runs its first frame
 * before a test writes scores, because the spawner reads its stored ones there. The last test does
 * the same for the perfect jump counter, whose closing is delayed.
 */
#include "game/gameplay/ScoreIndicator.h"

#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "game/gameplay/PerfectJumpCounterUI.h"
#include "game/gameplay/ScoreIndicatorManager.h"
#include "game/gameplay/ScoreIndicatorOffset.h"
#include "game/gameplay/ScoreIndicatorSetup.h"

namespace GameplayTest {
namespace {

using Zentrova::Torvella::Gameplay::ScoreIndicator;
using Zentrova::Torvella::Gameplay::ScoreIndicatorManager;
using Zentrova::Torvella::Gameplay::ScoreIndicatorOffset;
using Zentrova::Torvella::UI::PerfectJumpCounterUI;
using Kind = ScoreIndicator::IndicatorStat;

using TorvellaTest::HapticsLog;

// Only the menu questions matter to the markers.
class MenuScreens : public Zentrova::Torvella::Gameplay::IScreens {
public:
    // The two flags are kept apart so that a test can open another menu without the main one;
    // IsAnyMenuOpen reports either.
    bool mainMenuOpen = false;
    bool otherMenuOpen = false;  // the level select, a character menu
    bool IsMainMenuOpen() const override { return mainMenuOpen; }
    bool IsAnyMenuOpen() const override { return mainMenuOpen || otherMenuOpen; }
    // From here on the overrides are only needed to make the interface concrete; they do nothing
    // and refuse to start a run.
    bool StartRun() override { return false; }
    void OpenMainMenu() override {}
    void CloseMainMenu() override {}
    void OpenLevelSelect() override {}
    void OnLevelExit() override {}
    void ShowCurrencyPanel() override {}
    void ShowCurrencyReward(int) override {}
    void ShowPerfectCounter(int) override {}
    void HidePerfectCounter() override {}
    void ShowScore(int) override {}
    bool IsPointerOverUI(float, float) const override { return false; }
};

// The run's managers with the markers, driven by setting the spawner's numbers.
class MarkerWorld : public World {
public:
    // The main camera must exist for the high score's fireworks, which end up as its child.
    MarkerWorld() {
        Engine::GameObject* cam = scene->CreateObject("Main Camera");
        cam->AddComponent<Engine::Camera>()->isMain = true;
        Zentrova::Torvella::Gameplay::BuildScoreMarkers(*scene);
        Frame();  // first frames: the spawner reads its stored scores
    }
    // Looks the marker up in the shared table. A kind without an entry makes at() throw, so a
    // marker that has removed itself has to be checked with count() instead.
    ScoreIndicator& Marker(Kind kind) { return *ScoreIndicator::indicators.at(kind).Get(); }
    // Overwrites what the spawner read on its first frame, so calling it after construction is
    // what makes the numbers last.
    void Baselines(int high, float average, int previous, int today) {
        chunks->highScore = high;
        chunks->averageScore = average;
        chunks->previousScore = previous;
        chunks->todayScore = today;
    }
    // The run is going with this score; the highest block stands one below it.
    void Running(int score) {
        // With a score of 30 the highest block and the landing height are both 29. The expected
        // marker heights below are worked out from this pairing.
        gm->gameStarted = true;
        chunks->SetScore(score);
        chunks->lastPlaced = static_cast<float>(score - 1);
        chunks->landHeight = static_cast<float>(score - 1);
    }
    // Sixty frames make a second. Adding 0.5 rounds to the nearest frame, since the cast alone
    // would cut a product such as 185.99 down to 185.
    void Seconds(float s) { Frame(static_cast<int>(s * 60.0f + 0.5f)); }
    std::string PopupText(Kind kind) { return Marker(kind).IndicatorText.Get()->text; }
    bool PopupShown(Kind kind) { return Marker(kind).IndicatorText.Get()->gameObject().activeSelf(); }

    // Both recorders are constructed before the constructor body, so they exist by the time the
    // markers are built and the first frame runs.
    SoundLog sounds;
    HapticsLog haptics;
};

// Two rules meet here: a score must be large enough (8 is not, 11 is), and it must be at least 10
// away from a shown marker of higher rank. The high score outranks today's best and the average,
// and the average outranks the previous score.
TEST(ScoreIndicatorTest, MarkersShowUnlessSmallOrTooCloseToAHigherRank) {
    struct Case {
        const char* name;
        int high;
        float average;
        int previous, today;
        std::vector<Kind> shown, hidden;
    };
    // The average rows sit on either side of the limit: 110.1 becomes 111, which is 9 below 120
    // and hidden, while 109.9 becomes 110, which is 10 below and shown. In the last row 11 is only
    // 3 from 8, but the 8 is hidden itself and so does not count.
    const Case cases[] = {
        {"a high score of 8 is too small", 8, 0, 0, 0, {}, {Kind::HighScore}},
        {"today's best close under the high score", 120, 0, 0, 115, {Kind::HighScore}, {Kind::TodaysBest}},
        {"far enough apart", 125, 0, 0, 110, {Kind::HighScore, Kind::TodaysBest}, {}},
        {"an average rounds up before it is compared", 120, 110.1f, 0, 0, {Kind::HighScore}, {Kind::AverageScore}},
        {"an average just 10 away shows", 120, 109.9f, 0, 0, {Kind::HighScore, Kind::AverageScore}, {}},
        {"previous against the average", 200, 60, 55, 0, {Kind::AverageScore}, {Kind::PreviousScore}},
        {"a hidden marker hides nothing", 8, 0, 0, 11, {Kind::TodaysBest}, {Kind::HighScore}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each row keeps the markers' state from leaking into the next.
        MarkerWorld world;
        world.Baselines(c.high, c.average, c.previous, c.today);
        // A score of 1 lies below every baseline in use, so a marker that is missing was hidden by
        // the rules and not because it was passed.
        world.Running(1);
        world.Frame(3);
        for (Kind k : c.shown) EXPECT_TRUE(world.Marker(k).Shown()) << ScoreIndicator::KindName(k);
        for (Kind k : c.hidden) {
            EXPECT_FALSE(world.Marker(k).Shown()) << ScoreIndicator::KindName(k);
            // A hidden marker keeps -1 as its height, which is how a later show can tell that it
            // should jump and not glide.
            EXPECT_EQ(world.Marker(k).YPos(), -1.0f);
        }
    }
}

// The expected height is the highest block, plus the points still missing, plus 2: 29 + (50 - 30)
// + 2 = 51.
TEST(ScoreIndicatorTest, AMarkerGlidesToWhereTheFigureWillStandAtItsScore) {
    MarkerWorld world;
    world.Baselines(50, 0, 0, 0);
    world.Running(30);
    world.chunks->lastPlaced = 29;
    world.Frame();
    ScoreIndicator& high = world.Marker(Kind::HighScore);
    EXPECT_FLOAT_EQ(high.GetScoreHeight(), 51.0f);
    EXPECT_NEAR(high.YPos(), 51.0f, 1e-4f);  // from hidden it jumps to its height
    const glm::vec3 at = high.transform().position();
    EXPECT_NEAR(at.y, 51.0f, 1e-4f);
    EXPECT_FLOAT_EQ(at.x, 0.0f);
    EXPECT_FLOAT_EQ(at.z, -8.7f);

    // The score stays at 30, so the target becomes 31 + 20 + 2 = 53.
    world.chunks->lastPlaced = 31;  // the tower grew faster than the score
    world.Frame();
    // One frame covers a tenth of the remaining way, here from 51 to 51.2.
    EXPECT_NEAR(high.YPos(), 0.9f * 51.0f + 0.1f * 53.0f, 1e-3f);
    // At that rate 80 more frames leave far less than 0.01 of the gap of 2.
    world.Frame(80);
    EXPECT_NEAR(high.YPos(), 53.0f, 0.01f);
    EXPECT_EQ(high.valueLabel.Get()->text, "BEST 50");
}

TEST(ScoreIndicatorTest, PassingTheHighScoreCelebrates) {
    MarkerWorld world;
    // The celebration creates its fireworks from this template, so it is registered before the
    // score is passed.
    world.scene->RegisterTemplate(
        "Fireworks", [](Engine::Scene& s, Engine::Transform* parent) { return s.CreateObject("Fireworks", parent); });
    world.Baselines(30, 0, 0, 0);
    // Reaching the best is not enough: at 30 against 30 nothing happens, and 31 is the first score
    // that counts as passing.
    world.Running(30);
    world.Frame(2);
    ScoreIndicator& high = world.Marker(Kind::HighScore);
    ASSERT_FALSE(high.ScoreAchieved);
    EXPECT_TRUE(world.haptics.requested.empty());
    world.Running(31);
    world.Frame();
    EXPECT_TRUE(high.ScoreAchieved);
    EXPECT_FALSE(high.SpritesOn());
    EXPECT_TRUE(world.PopupShown(Kind::HighScore));
    EXPECT_EQ(world.PopupText(Kind::HighScore), "NEW BEST!");
    const auto& played = world.sounds.played;
    EXPECT_NE(std::find(played.begin(), played.end(), "ScoreIndicatorHighscore"), played.end());
    EXPECT_NE(std::find(played.begin(), played.end(), "theme1Cheer"), played.end());
    // The whole list is compared, so a second buzz or one of another strength would fail; the
    // sounds are only searched for.
    EXPECT_EQ(world.haptics.requested, std::vector<std::string>{"Heavy"});
    Engine::GameObject* fireworks = world.scene->Find("Fireworks");
    ASSERT_NE(fireworks, nullptr);
    EXPECT_EQ(fireworks->transform().parent(), &world.scene->Find("Main Camera")->transform());

    // The score is still above the best all this time, so the unchanged count shows that passing
    // fires on the change and not on each frame.
    world.Seconds(3.1f);
    EXPECT_FALSE(world.PopupShown(Kind::HighScore));
    EXPECT_EQ(world.haptics.requested.size(), 1u);  // once per pass
}

TEST(ScoreIndicatorTest, TheFixedGoalStepsOnFiveSecondsAfterItIsPassed) {
    MarkerWorld world;
    ScoreIndicator& goal = world.Marker(Kind::FixedGoal);
    // The goal stores one less than the number it displays: 49 is shown as 50. As passing needs a
    // higher score, 50 is the first that does it.
    EXPECT_EQ(goal.GetScore(), 49.0f);
    world.Running(49);
    world.Frame(3);
    EXPECT_FALSE(goal.ScoreAchieved);
    world.Running(50);
    world.Frame(60);
    ASSERT_TRUE(goal.ScoreAchieved);
    EXPECT_EQ(world.PopupText(Kind::FixedGoal), "50!");
    // One second has already run since the pass, so four more still fall short of the step and the
    // next 1.2 go beyond it.
    world.Seconds(4.0f);
    EXPECT_EQ(goal.GetScore(), 49.0f);
    world.Seconds(1.2f);
    EXPECT_EQ(goal.GetScore(), 99.0f);
    // The step also arms the goal again, since a score of 50 is below the new 99.
    EXPECT_FALSE(goal.ScoreAchieved);
    EXPECT_EQ(goal.valueLabel.Get()->text, "100");
}

TEST(ScoreIndicatorTest, AGoalPassedJustBeforeTheEndDoesNotMoveTheNextRunsFirstGoal) {
    MarkerWorld world;
    ScoreIndicator& goal = world.Marker(Kind::FixedGoal);
    world.Running(50);
    world.Frame(60);
    ASSERT_TRUE(goal.ScoreAchieved);
    world.gm->gameStarted = false;  // the run ends and the reset chain runs
    // Ending the run has to drop the pending step. Seven seconds after the pass the goal would
    // otherwise stand at 99.
    ScoreIndicatorManager::Instance()->OnEnd();
    world.Seconds(6.0f);
    EXPECT_EQ(goal.GetScore(), 49.0f);
}

TEST(ScoreIndicatorTest, MenusHideEveryMarkerAndReArmIt) {
    // The main menu, and any other menu over the field (the level select) as well.
    for (bool mainMenu : {true, false}) {
        SCOPED_TRACE(mainMenu ? "main menu" : "level select");
        MarkerWorld world;
        MenuScreens screens;
        // Declared after the world and the screens, so it is destroyed before both at the end of
        // each turn.
        Engine::ServicePlug<Zentrova::Torvella::Gameplay::IScreens> screensPlug(Engine::Scene::Current()->services(),
                                                                                &screens);
        world.Baselines(50, 0, 0, 0);
        // A score of 51 passes the best of 50 and the first fixed goal together, so both have
        // something to reset.
        world.Running(51);
        world.Frame(60);
        ASSERT_TRUE(world.Marker(Kind::HighScore).ScoreAchieved);
        world.gm->gameStarted = false;
        (mainMenu ? screens.mainMenuOpen : screens.otherMenuOpen) = true;
        world.Frame();
        for (Kind k : {Kind::HighScore, Kind::FixedGoal}) {
            EXPECT_FALSE(world.Marker(k).Shown());
            EXPECT_FALSE(world.Marker(k).ScoreAchieved);
        }
    }
}

TEST(ScoreIndicatorTest, ANewRunReArmsMarkersPassedInTheLastOne) {
    MarkerWorld world;
    world.Baselines(50, 0, 0, 0);
    world.Running(51);
    world.Frame(60);
    ASSERT_TRUE(world.Marker(Kind::HighScore).ScoreAchieved);
    world.gm->gameStarted = false;
    // The best is now the score just reached, as it would be after a record run.
    world.Baselines(51, 0, 0, 0);
    // No frame follows, so the markers must be armed and visible by the time Notify returns.
    Events::GameEventManager::Instance().Notify("OnGameStart");
    EXPECT_FALSE(world.Marker(Kind::HighScore).ScoreAchieved);
    EXPECT_TRUE(world.Marker(Kind::HighScore).SpritesOn());
}

TEST(ScoreIndicatorTest, EachModeShowsItsOwnMarkers) {
    MarkerWorld world;
    for (GameMode mode : {GameMode::Standard, GameMode::SlowMotion}) {
        world.gm->gameMode = mode;
        // AppropriateGameMode follows the manager's mode directly, so no frame is needed between
        // switching and asking.
        const bool standard = mode == GameMode::Standard;
        for (Kind k : {Kind::HighScore, Kind::AverageScore, Kind::PreviousScore, Kind::TodaysBest, Kind::FixedGoal})
            EXPECT_EQ(world.Marker(k).AppropriateGameMode(), standard) << ScoreIndicator::KindName(k);
        EXPECT_EQ(world.Marker(Kind::LevelGoal).AppropriateGameMode(), !standard);
    }
    // Without the climb its marker removes itself.
    world.Frame();
    // Checked by count, because Marker() would throw for a kind that has left the table.
    EXPECT_EQ(ScoreIndicator::indicators.count(Kind::LevelProgression), 0u);
}

// The scores are chosen so that each step passes one marker: 31 passes the average of 30, 51 the
// first goal, and 81 the best of 80.
TEST(ScoreIndicatorTest, PopupsShownTogetherStackAndAFreedPlaceIsReused) {
    MarkerWorld world;
    world.Baselines(80, 30.0f, 0, 0);
    world.Running(31);
    world.Frame(60);  // the average is passed
    world.Running(51);
    world.Frame(60);  // and the fixed goal, a second later
    auto* average = world.Marker(Kind::AverageScore).IndicatorText.Get()->GetComponent<ScoreIndicatorOffset>();
    auto* goal = world.Marker(Kind::FixedGoal).IndicatorText.Get()->GetComponent<ScoreIndicatorOffset>();
    ASSERT_TRUE(world.PopupShown(Kind::AverageScore));
    ASSERT_TRUE(world.PopupShown(Kind::FixedGoal));
    // Slot 0 is the top place and higher slots hang lower; the gap of more than 0.5 keeps the
    // texts from overlapping.
    EXPECT_EQ(average->Slot(), 0);
    EXPECT_EQ(goal->Slot(), 1);
    EXPECT_GT(average->transform().localPosition().y, goal->transform().localPosition().y + 0.5f);

    // The average's popup is now about 3.5 seconds old and the goal's about 2.5, which lies on
    // either side of a popup's lifetime.
    world.Seconds(1.5f);  // the first has closed, the second is still up
    ASSERT_FALSE(world.PopupShown(Kind::AverageScore));
    ASSERT_TRUE(world.PopupShown(Kind::FixedGoal));
    world.Running(81);
    world.Frame(60);  // the high score: its popup takes the free top place
    auto* high = world.Marker(Kind::HighScore).IndicatorText.Get()->GetComponent<ScoreIndicatorOffset>();
    ASSERT_TRUE(world.PopupShown(Kind::HighScore));
    EXPECT_EQ(high->Slot(), 0);
    // The goal keeps slot 1 while slot 0 is refilled, so an open popup is not moved and the new
    // one does not cover it.
    EXPECT_NE(high->transform().localPosition().y, goal->transform().localPosition().y);
}

TEST(ScoreIndicatorTest, APerfectCounterShownAgainIsNotClosedByTheHideBefore) {
    MarkerWorld world;
    PerfectJumpCounterUI* counter = PerfectJumpCounterUI::instance;
    ASSERT_NE(counter, nullptr);
    Engine::GameObject* panel = counter->content.Get();
    counter->Show(3);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(counter->text.Get()->text, "3");
    // Hide closes the panel only after a while. Showing again two frames later must cancel that,
    // or the old hide would close the new count.
    counter->Hide();
    world.Frame(2);
    counter->Show(4);
    world.Seconds(1.0f);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_EQ(counter->text.Get()->text, "4");
    counter->Hide();
    // The same second is enough for a hide that is not followed by a show, so the panel staying
    // open above was not just a slow close.
    world.Seconds(1.0f);
    EXPECT_FALSE(panel->activeSelf());

    // In this mode Show leaves the panel closed.
    world.gm->gameMode = GameMode::HighSpeed;
    counter->Show(5);
    EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace GameplayTest
