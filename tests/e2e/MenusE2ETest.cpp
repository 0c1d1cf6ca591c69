#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/platform/Input.h"
#include "engine/platform/Lifecycle.h"
#include "engine/render/TextMesh.h"
#include "engine/storage/Settings.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/menu/MenuHighScore.h"
#include "game/gameplay/AutoplayBot.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/Player.h"
#include "game/level_manager/LevelManager.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"
#include "game/ui/LevelSelectMenu.h"
#include "game/ui/LevelSelectTile.h"
#include "game/ui/MainMenu.h"
#include "game/ui/Menus.h"
#include "game/ui/PauseMenu.h"
#include "support/GameHarness.h"

// The menus as a player goes through them, with taps on the controls, in the game as the
// program builds it.
namespace {

using TorvellaTest::GameHarness;
using Zentrova::Torvella::Gameplay::AutoplayBot;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::GameMode;
using Zentrova::Torvella::Gameplay::Player;
using Zentrova::Torvella::Level::ChunksManager;
using Zentrova::Torvella::UI::LevelSelectTile;

GameManager& Manager() {
    return *GameManager::instance;
}

// Slow blocks far apart, from the next run on: each landing is a tap at a known moment.
void Pace() {
    ChunksManager& spawner = *ChunksManager::instance;
    spawner.lowSpeed = spawner.highSpeed = 180.0f / 3.0f;
    spawner.lowInterval = spawner.highInterval = 4.0f;
}

bool LandOn(GameHarness& game, int idx) {
    const bool due = game.RunUntil(
        [&] {
            const float rest = AutoplayBot::TimeToArrival(idx);
            return rest >= 0 && rest <= 0.9f;
        },
        60 * 20);
    if (!due) return false;
    game.Tap();
    return game.RunUntil([&] { return ChunksManager::instance->LandedIndex() >= idx; }, 60 * 5);
}

// Runs from the main menu: landings, a death, the new-best screen when the run beat the
// best (three times here), and back on the main menu with the records as stored; a last
// run that beats nothing goes straight back.
TEST(MenusAsPlayed, RunsFromTheMainMenuKeepTheRecordsRight) {
    GameHarness game;
    const auto& menus = game.game().menus();
    int best = 0, newBests = 0;
    for (int landings : {1, 2, 4, 0}) {
        SCOPED_TRACE("a run of " + std::to_string(landings) + " landings");
        Pace();
        ASSERT_TRUE(game.StartRunFromMenu());
        for (int idx = 1; idx <= landings; ++idx) ASSERT_TRUE(LandOn(game, idx)) << "landing " << idx;
        // No more taps: the next block knocks the figure off.
        ASSERT_TRUE(game.RunUntil([] { return !Manager().gameStarted; }, 60 * 30));
        const int score = ChunksManager::instance->Score();
        EXPECT_GE(score, landings);
        ASSERT_TRUE(game.RunUntil([] { return Manager().phase() == GameManager::Phase::Idle; }, 60 * 10));
        game.Frame(2);
        if (score > best) {
            ASSERT_TRUE(menus.highScore->IsOpen());
            EXPECT_EQ(menus.highScore->highScoreValueText->text(), std::to_string(score));
            EXPECT_FALSE(menus.mainMenu->isOpen);
            ++newBests;
            ASSERT_TRUE(game.TapElement("Continue"));
        } else {
            EXPECT_FALSE(menus.highScore->IsOpen());
        }
        best = std::max(best, score);
        ASSERT_TRUE(game.RunUntil([&] { return menus.mainMenu->IsShown() && !menus.highScore->IsOpen(); }, 60 * 5));
        const auto& settings = game.storage().Settings();
        EXPECT_EQ(settings.GetInt("PPHighScore", -1), best);
        EXPECT_EQ(settings.GetInt("PPScore", -1), score);
        EXPECT_EQ(menus.mainMenu->HighScore->text(), std::to_string(best));
        EXPECT_EQ(menus.mainMenu->LastScore->text(), std::to_string(score));
        game.Frame(30);  // the start control's double-tap guard lets go
    }
    EXPECT_GE(newBests, 3);
    EXPECT_GE(best, 4);
}

// A level picked from its tile: the menu moves away, the level runs, and its end comes
// back to the same page with the tile marked done.
TEST(MenusAsPlayed, ALevelStartedFromItsTileComesBackToItsPageMarkedDone) {
    GameHarness game;
    const auto& menus = game.game().menus();
    auto* pages = menus.levelSelect;
    auto* pilot = game.scene().CreateObject("Pilot")->AddComponent<AutoplayBot>();
    pilot->runs = 100;
    pilot->startsRuns = false;  // it only lands the blocks of the run the tile starts
    ASSERT_TRUE(game.RunUntil([&] { return menus.mainMenu->IsShown(); }, 60 * 3));
    ASSERT_TRUE(game.TapElement("Levels"));
    ASSERT_TRUE(game.RunUntil([&] { return pages->IsReady() && pages->nearest == 0; }, 60 * 3));
    EXPECT_FALSE(menus.mainMenu->isOpen && !menus.mainMenu->IsClosing());
    ASSERT_TRUE(game.TapElement("Right"));
    ASSERT_TRUE(game.RunUntil([&] { return pages->nearest == 1 && pages->fixedTarget == -1; }, 60 * 3));
    game.Frame(60);  // settled on the page
    LevelSelectTile* tile = nullptr;
    for (LevelSelectTile* t : pages->gameObject().GetComponentsInChildren<LevelSelectTile>())
        if (t->categoryID == 1 && t->levelID == 0) tile = t;
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(tile->isComplete);
    auto* rect = tile->GetComponent<Engine::RectTransform>();
    game.TapAt(rect->LocalToScreen(rect->rect().center()));
    ASSERT_TRUE(game.RunUntil([] { return Manager().gameStarted; }, 60 * 3));
    EXPECT_EQ(Manager().gameMode, GameMode::SlowMotion);
    EXPECT_FALSE(pages->IsReady());
    ASSERT_TRUE(game.RunUntil([] { return !Manager().gameStarted; }, 60 * 90));
    EXPECT_TRUE(Zentrova::Torvella::LevelManager::LevelManager::instance->GetLevelCompleted(1, 0));
    ASSERT_TRUE(game.RunUntil([&] { return pages->IsReady(); }, 60 * 15));
    EXPECT_FALSE(menus.mainMenu->isOpen);
    EXPECT_EQ(pages->nearest, 1);
    EXPECT_EQ(pages->levelCounter->text(), "1/12");
    EXPECT_EQ(Zentrova::Torvella::Themes::ThemeBuilder::instance->currentTheme->name, "Frost");
    EXPECT_TRUE(tile->isComplete);
    EXPECT_TRUE(tile->checkmark->activeSelf());
    // The run's score went with the run.
    EXPECT_FALSE(ChunksManager::instance->scoreCounter->gameObject().activeSelf());
}

// The window loses focus in a run: it pauses, and the player's resume gives the run its
// time back.
TEST(MenusAsPlayed, FocusLostInARunPausesAndResumeGoesOn) {
    GameHarness game;
    const auto& menus = game.game().menus();
    ASSERT_TRUE(game.StartRunFromMenu());
    game.Frame(10);
    const float scale = game.scene().time().timeScale();
    game.platform().LifecycleEvents().Post(Engine::LifecycleEvent::FocusLost);
    game.Frame();
    ASSERT_TRUE(menus.pauseMenu->IsPaused());
    EXPECT_EQ(game.scene().time().timeScale(), 0.0f);
    game.platform().LifecycleEvents().Post(Engine::LifecycleEvent::FocusGained);
    game.Frame(20);
    EXPECT_TRUE(menus.pauseMenu->IsPaused());
    ASSERT_TRUE(game.TapElement("Resume"));
    game.Frame();
    EXPECT_FALSE(menus.pauseMenu->IsPaused());
    EXPECT_FLOAT_EQ(game.scene().time().timeScale(), scale);
    EXPECT_TRUE(Manager().gameStarted);
}

}  // namespace
