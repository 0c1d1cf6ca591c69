#include "game/ui/PauseMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/platform/Lifecycle.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/Player.h"
#include "game/level_manager/LevelManager.h"
#include "game/ui/MainMenu.h"
#include "game/ui/Menus.h"
#include "support/GameHarness.h"

namespace {

using TorvellaTest::GameHarness;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::Player;
using Zentrova::Torvella::UI::PauseMenu;

PauseMenu& Pause(GameHarness& g) {
    return *g.game().menus().pauseMenu;
}

void Tell(GameHarness& g, Engine::LifecycleEvent e) {
    g.platform().LifecycleEvents().Post(e);
    g.Frame();
}

// Every way a run pauses, and the way back: the time scale the run had (not 1 here) comes
// back, and the run goes on from where it stood.
TEST(PauseMenu, EveryWayOfPausingStopsTheRunAndResumingGivesItsTimeBack) {
    struct Case {
        const char* what;
        std::function<void(GameHarness&)> pause;
    };
    const Case cases[] = {
        {"Back", [](GameHarness& g) { g.PressKey(Engine::Key::Escape); }},
        {"the pause control",
         [](GameHarness& g) {
             ASSERT_TRUE(g.TapElement("PauseControl"));
             g.Frame();
         }},
        {"a controller's start", [](GameHarness& g) { g.PressKey(Engine::Key::ButtonStart); }},
        {"focus lost", [](GameHarness& g) { Tell(g, Engine::LifecycleEvent::FocusLost); }},
        {"minimised or sent to the background",
         [](GameHarness& g) { Tell(g, Engine::LifecycleEvent::EnteredBackground); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness game;
        ASSERT_TRUE(game.StartRunFromMenu());
        game.Frame(5);
        game.scene().time().SetTimeScale(1.3f);
        c.pause(game);
        ASSERT_TRUE(Pause(game).IsPaused());
        EXPECT_EQ(game.scene().time().timeScale(), 0.0f);
        EXPECT_TRUE(Pause(game).content->activeInHierarchy());
        EXPECT_FLOAT_EQ(Pause(game).saveTimeScale, 1.3f);
        // Stopped: a tap or Space is not a jump, and nothing moves.
        const int jumps = Player::Instance->jumpCount;
        const double physics = game.scene().time().fixedTime();
        game.PressKey(Engine::Key::Space);
        game.Frame(30);
        EXPECT_EQ(Player::Instance->jumpCount, jumps);
        EXPECT_EQ(game.scene().time().fixedTime(), physics);
        EXPECT_TRUE(GameManager::instance->gameStarted);
        ASSERT_TRUE(game.TapElement("Resume"));
        game.Frame();  // the click comes with the release
        EXPECT_FALSE(Pause(game).IsPaused());
        EXPECT_FLOAT_EQ(game.scene().time().timeScale(), 1.3f);
        EXPECT_FALSE(Pause(game).content->activeSelf());
        game.Frame(2);
        EXPECT_GT(game.scene().time().fixedTime(), physics);
    }
}

// A second pause while paused (focus lost on top of the pause control) must not take the
// 0 of the first for the run's time scale.
TEST(PauseMenu, PausingTwiceStillResumesTheRun) {
    GameHarness game;
    ASSERT_TRUE(game.StartRunFromMenu());
    game.Frame(5);
    Pause(game).OpenMenu();
    Tell(game, Engine::LifecycleEvent::FocusLost);
    Pause(game).OpenMenu();
    EXPECT_FLOAT_EQ(Pause(game).saveTimeScale, 1.0f);
    Tell(game, Engine::LifecycleEvent::FocusGained);
    EXPECT_TRUE(Pause(game).IsPaused());  // it waits for the player
    game.PressKey(Engine::Key::Escape);
    EXPECT_FALSE(Pause(game).IsPaused());
    EXPECT_FLOAT_EQ(game.scene().time().timeScale(), 1.0f);
}

// Paused at a time scale of 0 (something else had stopped time), resuming gives the
// mode's own time scale: the slow-motion level's.
TEST(PauseMenu, ResumingFromAStoppedTimeGivesTheModesTimeScale) {
    GameHarness::Setup setup;
    setup.level = "SlowMotion:1";
    GameHarness game(setup);
    ASSERT_TRUE(game.RunUntil([] { return GameManager::instance && GameManager::instance->gameStarted; }, 60 * 5));
    const float slow = Zentrova::Torvella::LevelManager::LevelManager::instance->SlowTimeScale();
    ASSERT_FLOAT_EQ(game.scene().time().timeScale(), slow);
    game.scene().time().SetTimeScale(0.0f);
    Pause(game).OpenMenu();
    ASSERT_TRUE(Pause(game).IsPaused());
    Pause(game).CloseMenu();
    EXPECT_FLOAT_EQ(game.scene().time().timeScale(), slow);
}

// On the menus nothing freezes: the main menu keeps moving and takes taps.
TEST(PauseMenu, LosingFocusOnTheMenusPausesNothing) {
    GameHarness game;
    const auto& menus = game.game().menus();
    game.Frame(2);
    Tell(game, Engine::LifecycleEvent::FocusLost);
    Tell(game, Engine::LifecycleEvent::EnteredBackground);
    EXPECT_FALSE(Pause(game).IsPaused());
    EXPECT_EQ(game.scene().time().timeScale(), 1.0f);
    EXPECT_FALSE(Pause(game).content->activeSelf());
    ASSERT_TRUE(game.RunUntil([&] { return menus.mainMenu->IsShown(); }, 60));
    EXPECT_TRUE(game.StartRunFromMenu());
}

// Home leaves the run: time runs again and the main menu comes back.
TEST(PauseMenu, HomeLeavesTheRunForTheMainMenu) {
    GameHarness game;
    ASSERT_TRUE(game.StartRunFromMenu());
    game.Frame(20);
    game.PressKey(Engine::Key::Escape);
    ASSERT_TRUE(Pause(game).IsPaused());
    ASSERT_TRUE(game.TapElement("Home"));
    game.Frame();
    EXPECT_FALSE(Pause(game).IsPaused());
    EXPECT_EQ(game.scene().time().timeScale(), 1.0f);
    ASSERT_TRUE(game.RunUntil([&] { return game.game().menus().mainMenu->IsShown(); }, 60 * 5));
    EXPECT_FALSE(GameManager::instance->gameStarted);
    EXPECT_FALSE(Pause(game).content->activeSelf());
}

}  // namespace
