/*
 * Plays preset levels and the climb in the full game, with the autoplay bot doing the jumping, and
 * checks how runs end, what is stored and which screen and theme follow. Most tests name a level
 * in the setup or steer a bot added to the scene, then use RunUntil to wait for a state within a
 * frame limit. Limits are written as 60 times seconds, because the harness advances 1/60 s a
 * frame. Level names given as text count from 1, while the level manager and the save keys count
 * from 0. The last test starts the built program instead and reads its output.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/SaveFile.h"
#include "engine/ui/Text.h"
#include "framework/menu/MenuHighScore.h"
#include "game/gameplay/AutoplayBot.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayFixture.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"
#include "game/level/FireballBlock.h"
#include "game/level/Level.h"
#include "game/level_manager/LevelManager.h"
#include "game/level_manager/LevelingManager.h"
#include "game/level_manager/LevelsSetup.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"
#include "game/ui/LevelSelectMenu.h"
#include "game/ui/MainMenu.h"
#include "game/ui/Menus.h"
#include "support/GameHarness.h"

namespace {

using TorvellaTest::GameHarness;
using Zentrova::Torvella::Gameplay::AutoplayBot;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::GameMode;
using LevelManagerT = Zentrova::Torvella::LevelManager::LevelManager;

// Every authored level can be finished: the autoplay tops each tower on its
// first attempt, in the real game with its real content.
class EveryLevel : public ::testing::TestWithParam<int> {};

TEST_P(EveryLevel, IsCompletedOnTheFirstAttempt) {
    const int category = GetParam();
    GameHarness game;
    auto* pilot = game.scene().CreateObject("Pilot")->AddComponent<AutoplayBot>();
    // Far more runs than a category is expected to have levels, so the bot does not run out before
    // the loop ends.
    pilot->runs = 1000;
    pilot->category = category;
    game.Frame(2);
    LevelManagerT* levels = LevelManagerT::instance;
    ASSERT_NE(levels, nullptr);
    const int count = levels->CategoryGetLevelCount(category);
    ASSERT_GE(count, 12);
    for (int level = 0; level < count; ++level) {
        pilot->level = level;
        // An attempt is over when the bot's list of played runs grows, whether it succeeded or
        // failed. Remembering the size first ties each wait to one new entry, and 60 * 150 frames
        // allow it 150 simulated seconds.
        const size_t before = pilot->played().size();
        ASSERT_TRUE(game.RunUntil([&] { return pilot->played().size() > before; }, 60 * 150))
            << "level " << level + 1 << " never ended";
        const auto& a = pilot->played().back();
        // A failed attempt is recorded without stopping the loop, so one run of the test names all
        // the levels that were not completed. A level that never ends does stop it.
        EXPECT_TRUE(a.completed) << levels->levelSettings->LevelCategories[category].Name << " level " << level + 1
                                 << " failed after " << a.jumps << " jumps";
        EXPECT_TRUE(levels->GetLevelCompleted(category, level));
    }
    EXPECT_TRUE(levels->CategoryGetComplete(category));
}

// Range leaves out its end, so this gives categories 0 to 4, each with a game and a store of its
// own.
INSTANTIATE_TEST_SUITE_P(Categories, EveryLevel, ::testing::Range(0, 5));

}  // namespace

namespace {

using GameplayTest::EventLog;
using Zentrova::Torvella::Gameplay::Player;
using Zentrova::Torvella::Level::ChunksManager;
using Zentrova::Torvella::Level::Platform;

Zentrova::Torvella::Themes::ThemeBuilder* Builder() {
    return Zentrova::Torvella::Themes::ThemeBuilder::instance.Get();
}

TEST(LevelsGame, FireballReachingAStandingFigureKillsItAndTheLevelRestartsAtOnce) {
    GameHarness::Setup setup;
    // Level 1 of the fireball category, which is category 4, level 0 in the GetLevelCompleted call
    // at the end.
    setup.level = "Fireball:1";
    GameHarness game(setup);
    auto* log = game.scene().CreateObject("Log")->AddComponent<EventLog>();
    log->Listen({"OnGameEnd", "OnLevelCompleted"});
    auto* pilot = game.scene().CreateObject("Pilot")->AddComponent<AutoplayBot>();
    pilot->runs = 100;
    pilot->category = 4;
    GameManager* gm = nullptr;
    // The instance is read again on each check because it may still be null in the early frames;
    // gm keeps the last value for the rest of the test.
    ASSERT_TRUE(game.RunUntil([&] { return (gm = GameManager::instance) && gm->gameStarted; }, 60 * 5));
    EXPECT_EQ(Builder()->currentTheme->name, "Ember");
    // Played up to the block before the first fireball, then the figure stands still.
    ChunksManager* spawner = ChunksManager::instance;
    int fireball = 0;
    // 0 means not found, and the loop stops at the first fireball. With fireballs at 4 and 7, for
    // example, fireball becomes 4 and the bot is left to play until block 3.
    for (int idx = 1; idx <= spawner->PlatformCount() && !fireball; ++idx)
        if (spawner->PlatformAt(idx)->isFireball) fireball = idx;
    // An index above 1 guarantees a block to land on before the fireball, so the wait for fireball
    // - 1 needs a real landing.
    ASSERT_GT(fireball, 1);
    // Its fire burns only while it sweeps.
    Platform* sweeping = spawner->PlatformAt(fireball);
    auto* fire = sweeping->GetComponent<Zentrova::Torvella::Level::FireballBlock>();
    ASSERT_NE(fire, nullptr);
    game.Frame();
    EXPECT_FALSE(fire->burning());
    ASSERT_TRUE(game.RunUntil([&] { return spawner->LandedIndex() == fireball - 1; }, 60 * 20));
    // The bot is stopped only after that landing; left on, it could jump the fireball and the
    // death would not come.
    pilot->SetEnabled(false);
    ASSERT_TRUE(game.RunUntil([&] { return sweeping->animating; }, 60 * 10));
    game.Frame();
    EXPECT_TRUE(fire->burning());
    ASSERT_TRUE(game.RunUntil([&] { return !gm->gameStarted; }, 60 * 10));
    Player* figure = Player::Instance;
    Engine::GameObject* killer = figure->deathContact.object.Get();
    // Checked before use, since the death may have left no contact object; the next check makes
    // sure that the object is a block.
    ASSERT_NE(killer, nullptr);
    ASSERT_NE(killer->GetComponent<Platform>(), nullptr);
    EXPECT_TRUE(killer->GetComponent<Platform>()->isFireball);
    bool burning = false;
    // Entries can be empty, so each is tested before its name is read.
    for (auto& effect : figure->activeEffects) burning = burning || (effect && effect->name() == "FireParticles");
    EXPECT_TRUE(burning);
    // The same level again, without the end-of-run chain.
    ASSERT_TRUE(game.RunUntil([&] { return gm->gameStarted; }, 60 * 10));
    EXPECT_EQ(gm->gameMode, GameMode::Fireball);
    EXPECT_EQ(spawner->LandedIndex(), 0);
    // The log has been listening since before the first frame, so zero covers the death and the
    // restart as well as the run.
    EXPECT_EQ(log->Count("OnGameEnd"), 0);
    EXPECT_EQ(log->Count("OnLevelCompleted"), 0);
    EXPECT_FALSE(LevelManagerT::instance->GetLevelCompleted(4, 0));
}

TEST(LevelsGame, CommandLineLevelWithAutoplayReportsTheCompletionThenIdles) {
    GameHarness::Setup setup;
    setup.autoplayRuns = 1;
    setup.level = "PerfectJumps:2";
    GameHarness game(setup);
    ASSERT_TRUE(game.RunUntil([&] { return game.quitRequested; }, 60 * 120));
    ASSERT_EQ(game.lines.size(), 1u);
    // The raw text is searched, so this depends on the exact key names and on there being no
    // spaces after the colons.
    EXPECT_NE(game.lines[0].find("\"level\":\"PerfectJumps:2\""), std::string::npos) << game.lines[0];
    EXPECT_NE(game.lines[0].find("\"completed\":true"), std::string::npos) << game.lines[0];
    // PerfectJumps:2 is category 3, level 1 when counted from 0, and the save key below carries
    // the same pair.
    EXPECT_TRUE(LevelManagerT::instance->GetLevelCompleted(3, 1));
    EXPECT_EQ(game.storage().Saves().LoadBool("Torvella_LevelComplete_3_1"), true);
    // Back on the level's page of the level select, in normal time and the page's theme;
    // closing it gives the main menu in the player's own theme.
    auto* pages = game.game().menus().levelSelect;
    ASSERT_TRUE(game.RunUntil([&] { return pages->IsReady(); }, 60 * 10));
    EXPECT_EQ(pages->nearest, 3);
    EXPECT_EQ(game.scene().time().timeScale(), 1.0f);
    EXPECT_EQ(Builder()->currentTheme->name, "Prism");
    ASSERT_TRUE(game.TapElement("Close"));
    // Both are awaited together, because the theme is compared only once the menu is up and the
    // page has gone.
    ASSERT_TRUE(game.RunUntil([&] { return game.game().menus().mainMenu->IsShown() && !pages->IsOpen(); }, 60 * 3));
    EXPECT_EQ(Builder()->currentTheme->name, "Daybreak");
}

// Left while the menu it started from is still moving out: the menu comes back.
TEST(LevelsGame, ALeftLevelReturnsToItsPageAndTheMainMenuPlaysTheEndlessRun) {
    GameHarness::Setup setup;
    setup.level = "SlowMotion:6";
    GameHarness game(setup);
    GameManager* gm = nullptr;
    ASSERT_TRUE(game.RunUntil([&] { return (gm = GameManager::instance) && gm->gameStarted; }, 60 * 5));
    EXPECT_EQ(Builder()->currentTheme->name, "Frost");
    EXPECT_FLOAT_EQ(game.scene().time().timeScale(), LevelManagerT::instance->SlowTimeScale());
    // Half a simulated second into the run.
    game.Frame(30);
    gm->exitRun();
    game.Frame(2);
    EXPECT_EQ(gm->phase(), GameManager::Phase::Idle);
    EXPECT_EQ(game.scene().time().timeScale(), 1.0f);
    auto* pages = game.game().menus().levelSelect;
    ASSERT_TRUE(game.RunUntil([&] { return pages->IsReady(); }, 60 * 3));
    // The page shown is the category just left: SlowMotion is 1 here, as HighSpeed is 2 and
    // PerfectJumps 3 in the other tests.
    EXPECT_EQ(pages->nearest, 1);
    EXPECT_EQ(Builder()->currentTheme->name, "Frost");
    ASSERT_TRUE(game.TapElement("Close"));
    ASSERT_TRUE(game.RunUntil([&] { return !pages->IsOpen(); }, 60 * 3));
    EXPECT_EQ(Builder()->currentTheme->name, "Daybreak");
    ASSERT_TRUE(game.StartRunFromMenu());
    EXPECT_EQ(gm->gameMode, GameMode::Standard);
    EXPECT_FALSE(LevelManagerT::instance->PlayingPresetLevel());
    // The endless tower, not the level's.
    EXPECT_NE(LevelManagerT::instance->ActiveLevelData->GetHeight(false), gm->levelNumber);
    // In the endless run the tower's size comes from levelNumber, while the check above makes sure
    // that the active level data has a different height.
    EXPECT_EQ(ChunksManager::instance->PlatformCount(), gm->levelNumber);
}

// The climb in the game as built, menus included: between its towers no menu shows.
TEST(LevelsGame, TheClimbGoesOnToTheNextTowerWithTheScoreUntilADeath) {
    GameHarness::Setup setup;
    setup.cohort = "LevelingProgression";
    GameHarness game(setup);
    auto* pilot = game.scene().CreateObject("Pilot")->AddComponent<AutoplayBot>();
    pilot->runs = 100;
    // The test starts runs through the menu itself, so the bot is kept from doing so and only
    // plays them.
    pilot->startsRuns = false;
    game.Frame(5);
    LevelingManager* climb = LevelingManager::Instance;
    GameManager* gm = GameManager::instance;
    ChunksManager* spawner = ChunksManager::instance;
    ASSERT_TRUE(climb->IsLevelingActive());
    ASSERT_TRUE(game.StartRunFromMenu());
    EXPECT_EQ(spawner->PlatformCount(), 5);
    EXPECT_TRUE(climb->progressBarParent->activeSelf());
    ASSERT_TRUE(game.RunUntil([&] { return !gm->gameStarted; }, 60 * 30));
    // gameStarted also drops on a death; the level moving from 1 to 2 shows that the tower was
    // finished.
    EXPECT_EQ(climb->currentLevel, 2);
    EXPECT_EQ(game.storage().Saves().LoadInt(LevelingManager::currentLevelSaveKey), 2);
    const int firstTowerScore = spawner->Score();
    // Five blocks give at least a point each, and perfect landings can add more.
    EXPECT_GE(firstTowerScore, 5);

    // The next, taller tower starts by itself 0.001 s after the reset, the menu never
    // showing, and the score runs on.
    auto* screens = Zentrova::Torvella::Gameplay::GameplayLinks::screens.get();
    bool menuShown = false;
    ASSERT_TRUE(game.RunUntil(
        [&] {
            // Once true it stays true, so a menu that is up for a single checked frame still fails
            // the test.
            menuShown = menuShown || screens->IsMainMenuOpen() || game.game().menus().mainMenu->isOpen;
            return gm->phase() == GameManager::Phase::Idle;
        },
        60 * 15));
    // 0.001 s is shorter than one frame of about 0.017 s, so two frames are enough for the start
    // and too few for a slow one to pass.
    EXPECT_TRUE(game.RunUntil([&] { return gm->gameStarted; }, 2));
    EXPECT_FALSE(menuShown);
    game.Frame(30);
    EXPECT_FALSE(game.game().menus().mainMenu->isOpen);
    EXPECT_EQ(spawner->PlatformCount(), 7);
    EXPECT_EQ(spawner->Score(), firstTowerScore);
    EXPECT_EQ(climb->nextLevelText->text(), "3");

    // A death ends the climb: the panel goes and the next run starts from 0.
    ASSERT_TRUE(game.RunUntil([&] { return spawner->LandedIndex() >= 2; }, 60 * 20));
    pilot->SetEnabled(false);
    ASSERT_TRUE(game.RunUntil([&] { return gm->phase() == GameManager::Phase::Idle; }, 60 * 20));
    // A full second, far longer than the 0.001 s restart after a finished tower, so a run that was
    // going to start by itself would have done so.
    game.Frame(60);
    EXPECT_FALSE(gm->gameStarted);
    EXPECT_FALSE(climb->IsStillAlive());
    EXPECT_FALSE(climb->progressBarParent->activeSelf());
    // Past the new best, the main menu starts the next run.
    if (game.game().menus().highScore->IsOpen()) {
        ASSERT_TRUE(game.TapElement("Continue"));
    }
    ASSERT_TRUE(game.StartRunFromMenu());
    EXPECT_EQ(spawner->Score(), 0);
    // Still 7 platforms: the death resets the score but not the level reached.
    EXPECT_EQ(spawner->PlatformCount(), 7);
    EXPECT_TRUE(climb->progressBarParent->activeSelf());
}

TEST(LevelsGame, SavedLevelsAreReadAndADamagedRecordIsLoggedNotFatal) {
    using LevelRecord = Zentrova::Torvella::Level::Level;
    LevelRecord saved;
    saved.Order = {"Block"};
    // One entry, to match the single block in Order.
    saved.PlatformValues.resize(1);
    const std::string good = LevelRecord::WriteList({saved});
    for (bool damaged : {false, true}) {
        SCOPED_TRACE(damaged ? "damaged" : "whole");
        Engine::LogCapture log;
        GameHarness::Setup setup;
        setup.level = "Standard:1";
        // The hook runs once the store is current and before the scene is built, so the record is
        // already there when the game loads its levels.
        GameHarness game(setup, [&](Engine::Scene&) {
            // The damaged case keeps only the first nine characters of the record.
            Engine::Storage::Current().Saves().SaveRecord("Levels", damaged ? good.substr(0, 9) : good);
        });
        game.Frame(3);
        EXPECT_EQ(LevelManagerT::instance->levels.size(), damaged ? 0u : 1u);
        // Compared with the flag, so the message must appear for the damaged record and must be
        // absent for the whole one.
        EXPECT_EQ(log.Contains("Saved levels \"Levels\" are damaged"), damaged);
        EXPECT_TRUE(game.RunUntil([] { return GameManager::instance->gameStarted; }, 60 * 5));
    }
}

}  // namespace

namespace {

// With the menus the level starts from the main menu once it is up, and a
// finished level comes back to its page of the level select.
TEST(LevelsGame, WithMenusTheLevelStartsFromTheMainMenuAndComesBackToItsPage) {
    GameHarness::Setup setup;
    setup.autoplayRuns = 1;
    setup.level = "HighSpeed:1";
    GameHarness game(setup);
    auto* screens = Zentrova::Torvella::Gameplay::GameplayLinks::screens.get();
    ASSERT_NE(screens, nullptr);
    GameManager* gm = nullptr;
    ASSERT_TRUE(game.RunUntil([&] { return (gm = GameManager::instance) && gm->gameStarted; }, 60 * 5));
    // Give the menu its closing move; it is not there during the run.
    game.Frame(60);
    EXPECT_TRUE(gm->gameStarted);
    EXPECT_FALSE(screens->IsMainMenuOpen());
    ASSERT_TRUE(game.RunUntil([&] { return game.quitRequested; }, 60 * 60));
    ASSERT_EQ(game.lines.size(), 1u);
    EXPECT_NE(game.lines[0].find("\"completed\":true"), std::string::npos) << game.lines[0];
    auto* pages = game.game().menus().levelSelect;
    ASSERT_TRUE(game.RunUntil([&] { return pages->IsReady(); }, 60 * 10));
    EXPECT_FALSE(screens->IsMainMenuOpen());
    // Some menu is open and it is not the main one, which fits the level select being up.
    EXPECT_TRUE(screens->IsAnyMenuOpen());
    EXPECT_EQ(pages->nearest, 2);
    EXPECT_EQ(game.scene().time().timeScale(), 1.0f);
    EXPECT_EQ(Builder()->currentTheme->name, "Rush");
}

TEST(LevelsProgram, AutoplayOfALevelPrintsWhetherItWasCompleted) {
    const std::string dir = "/tmp/torvella-levels-program-" + std::to_string(::getpid());
    // Error output is folded into the same pipe, so whatever the program complains about appears
    // in the failure message.
    const std::string cmd = std::string(TORVELLA_BINARY) + " --data-dir " + dir +
                            " --headless --autoplay 1 --level Fireball:2 --log-level error 2>&1";
    std::string out;
    // If the program cannot be started, out stays empty and the last check fails.
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        // pclose gives the wait status, which is 0 only for a normal exit with code 0.
        EXPECT_EQ(pclose(p), 0) << out;
    }
    std::filesystem::remove_all(dir);
    // Only the beginning of the line is fixed; the fields after completed may hold anything.
    EXPECT_NE(out.find("{\"run\":1,\"level\":\"Fireball:2\",\"completed\":true"), std::string::npos) << out;
}

}  // namespace
