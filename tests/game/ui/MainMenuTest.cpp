#include "game/ui/MainMenu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "framework/menu/MenuDialog.h"
#include "game/gameplay/AutoplayBot.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/level_manager/LevelManager.h"
#include "game/level_manager/LevelingManager.h"
#include "game/themes/ThemeBuilder.h"
#include "game/ui/ICharacterMenus.h"
#include "game/ui/MainMenuButtonFill.h"
#include "game/ui/Menus.h"
#include "support/GameHarness.h"
#include "support/Recorders.h"

namespace {

using TorvellaTest::GameHarness;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::GameMode;
using Zentrova::Torvella::Gameplay::GameplayLinks;
using Zentrova::Torvella::UI::MainMenu;
using Zentrova::Torvella::UI::MainMenuButtonFill;

MainMenu& Menu(GameHarness& g) {
    return *g.game().menus().mainMenu;
}

// Every way into an endless run from the main menu takes the one start path: the menu
// moves away (saying so once) and the run starts; nothing else is left over.
TEST(MainMenu, ThePlayControlLeftShiftAndTheBotStartTheRunTheSameWay) {
    struct Case {
        const char* what;
        std::function<void(GameHarness&)> start;
        int bots = 0;
    };
    const Case cases[] = {
        {"the play control", [](GameHarness& g) { ASSERT_TRUE(g.TapElement("Play")); }},
        {"Left Shift", [](GameHarness& g) { g.PressKey(Engine::Key::LeftShift); }},
        {"a controller's south button", [](GameHarness& g) { g.PressKey(Engine::Key::ButtonSouth); }},
        {"the autoplay bot", [](GameHarness& g) { g.Frame(40); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness::Setup setup;
        setup.autoplayRuns = c.bots;
        GameHarness game(setup);
        auto* log = game.scene().CreateObject("Log")->AddComponent<TorvellaTest::EventLog>();
        log->Listen({"OnMenuOpened", "OnMenuClosed", "OnGameStart"});
        ASSERT_TRUE(game.RunUntil([&] { return Menu(game).IsShown(); }, 60));
        c.start(game);
        ASSERT_TRUE(game.RunUntil([] { return GameManager::instance->gameStarted; }, 60));
        EXPECT_EQ(GameManager::instance->gameMode, GameMode::Standard);
        EXPECT_FALSE(GameplayLinks::screens->IsMainMenuOpen());
        EXPECT_EQ(log->Count("OnMenuClosed"), 1);
        EXPECT_EQ(log->Count("OnGameStart"), 1);
        ASSERT_TRUE(game.RunUntil([&] { return !Menu(game).isOpen; }, 60));
        EXPECT_FALSE(Menu(game).content->activeSelf());
        for (const auto& e : log->entries)
            if (e.name != "OnGameStart") EXPECT_EQ(e.args.at(0).AsInt(), 0) << e.name;
    }
}

TEST(MainMenu, OpensWithTheStoredScoresAndTellsSo) {
    GameHarness game(GameHarness::Setup{}, [](Engine::Scene&) {
        Engine::Storage::Current().Settings().SetInt("PPHighScore", 41);
        Engine::Storage::Current().Settings().SetInt("PPScore", 17);
    });
    auto* log = game.scene().CreateObject("Log")->AddComponent<TorvellaTest::EventLog>();
    log->Listen({"OnMenuOpened"});
    game.Frame(2);
    EXPECT_TRUE(Menu(game).IsShown());
    EXPECT_EQ(Menu(game).HighScore->text(), "41");
    EXPECT_EQ(Menu(game).LastScore->text(), "17");
    EXPECT_FALSE(Menu(game).firstOpen);
    EXPECT_TRUE(Menu(game).hasStarted);
    ASSERT_EQ(log->Count("OnMenuOpened"), 1);
    EXPECT_EQ(log->entries[0].args.at(0).AsInt(), 0);
}

// In a climb that goes on the menu does not show: the next tower starts.
TEST(MainMenu, OpeningWhileTheClimbGoesOnStartsTheNextTower) {
    GameHarness::Setup setup;
    setup.cohort = "LevelingProgression";
    GameHarness game(setup);
    ASSERT_TRUE(game.RunUntil([&] { return Menu(game).IsShown(); }, 60));
    Menu(game).Close();
    game.Frame(60);
    ASSERT_FALSE(Menu(game).isOpen);
    LevelingManager::Instance->SetStillAlive(true);
    Menu(game).Open();
    EXPECT_FALSE(Menu(game).isOpen);
    game.Frame(2);
    EXPECT_TRUE(GameManager::instance->gameStarted);
    EXPECT_FALSE(Menu(game).content->activeSelf());
}

// The challenge panel's state: collapsed when nothing is stored, and stored the moment it
// changes (a phone can end the game without the menu ever being destroyed).
TEST(MainMenu, TheChallengePanelStateIsStoredWhenItChanges) {
    GameHarness game;
    game.Frame(2);
    auto& saves = game.storage().Saves();
    EXPECT_FALSE(saves.Exists("MainMenu_ChallengesExpanded"));
    EXPECT_FALSE(Menu(game).challengeExpanded);
    Menu(game).SetChallengesExpanded(true);
    EXPECT_EQ(saves.LoadBool("MainMenu_ChallengesExpanded"), true);
    Menu(game).SetChallengeExpanded(false);
    EXPECT_EQ(saves.LoadBool("MainMenu_ChallengesExpanded"), false);
    // Read back on the next start.
    saves.SaveBool("MainMenu_ChallengesExpanded", true);
    Menu(game).Load();
    EXPECT_TRUE(Menu(game).challengeExpanded);
}

// The level button's fill: done over all, and 0 when there is nothing to count.
TEST(MainMenu, TheButtonFillIsAShareAndNeverDividesByZero) {
    struct Case {
        int done, all;
        float fill;
    };
    for (const Case& c : {Case{0, 0, 0.0f}, Case{3, 0, 0.0f}, Case{0, 60, 0.0f}, Case{6, 60, 0.1f}, Case{60, 60, 1.0f},
                          Case{70, 60, 1.0f}, Case{-2, 60, 0.0f}}) {
        SCOPED_TRACE(std::to_string(c.done) + " of " + std::to_string(c.all));
        EXPECT_FLOAT_EQ(MainMenuButtonFill::Fraction(c.done, c.all), c.fill);
    }
    // In the game: a completed level shows on the button the next time the menu opens;
    // without any levels the button is empty.
    for (bool levels : {true, false}) {
        SCOPED_TRACE(levels ? "levels" : "no levels");
        GameHarness::Setup setup;
        if (!levels)
            setup.content = [](Engine::MemoryContentSource& c) {
                c.Put("levels/settings.json", R"({"LevelCategories": []})");
            };
        GameHarness game(setup);
        auto* fill = game.scene().FindComponent<MainMenuButtonFill>();
        ASSERT_NE(fill, nullptr);
        ASSERT_EQ(fill->fillType, MainMenuButtonFill::FillType::Levels);
        game.Frame(3);
        EXPECT_EQ(fill->image->fillAmount(), 0.0f);
        if (!levels) continue;
        auto* manager = Zentrova::Torvella::LevelManager::LevelManager::instance.get();
        manager->SaveLevelCompleted(1, 4, true);
        manager->SaveLevelCompleted(2, 0, true);
        Menu(game).content->SetActive(false);
        Menu(game).content->SetActive(true);
        game.Frame(2);
        EXPECT_FLOAT_EQ(fill->image->fillAmount(), 2.0f / static_cast<float>(manager->TotalGetLevelCount()));
    }
}

TEST(MainMenu, OnlyTheTranslatedYesQuits) {
    for (const char* answer : {"No", "", "yes", "Yes"}) {
        SCOPED_TRACE(answer);
        GameHarness game;
        game.Frame(2);
        Menu(game).stringYes = "Yes";
        Menu(game).OnQuitRequest(answer);
        EXPECT_EQ(game.quitRequested, std::string(answer) == "Yes");
    }
}

// The character menus, as the main menu meets them: opened through the menu's character
// control, told of every opening, and left with their own theme while they are up.
struct FakeCharacterMenus : Engine::Component, Zentrova::Torvella::UI::ICharacterMenus {
    void Awake() override { Engine::Provide<ICharacterMenus>(*this, this); }
    void OpenCharacterMenu() override { open = true; }
    bool IsOpen() const override { return open; }
    void OnMainMenuOpened(bool first) override { openings.push_back(first); }
    bool open = false;
    std::vector<bool> openings;
};

TEST(MainMenu, TheCharacterMenusOpenFromItAndHearOfEveryOpening) {
    GameHarness game;
    // Made before the menu's first frame, as the game's own menus are.
    auto* characters = game.scene().CreateObject("Characters")->AddComponent<FakeCharacterMenus>();
    ASSERT_TRUE(game.RunUntil([&] { return Menu(game).IsShown(); }, 60));
    EXPECT_EQ(characters->openings, std::vector<bool>{true});

    Menu(game).OpenCharacterMenu();
    EXPECT_TRUE(characters->open);
    // The host's interstitial before the screen.
    EXPECT_EQ(game.platform().nullHost().Sent(), std::vector<std::string>{R"({"cmd":"7"})"});
    EXPECT_FALSE(GameplayLinks::screens->IsMainMenuOpen());
    EXPECT_TRUE(GameplayLinks::screens->IsAnyMenuOpen());
    ASSERT_TRUE(game.RunUntil([&] { return !Menu(game).isOpen; }, 120));

    // A theme the character menu shows stays while it is up and the main menu reopens.
    auto* builder = Zentrova::Torvella::Themes::ThemeBuilder::instance.get();
    ASSERT_GE(builder->themes.size(), 2u);
    const auto shown = builder->themes[1] == builder->PlayerTheme() ? builder->themes[0] : builder->themes[1];
    builder->setTheme(shown);
    Menu(game).Open();
    EXPECT_EQ(builder->currentTheme, shown);
    EXPECT_EQ(characters->openings, (std::vector<bool>{true, false}));
    // Closed: the next opening brings the player's own theme back.
    characters->open = false;
    Menu(game).Close();
    ASSERT_TRUE(game.RunUntil([&] { return !Menu(game).isOpen; }, 120));
    Menu(game).Open();
    EXPECT_EQ(builder->currentTheme, builder->PlayerTheme());
}

}  // namespace
