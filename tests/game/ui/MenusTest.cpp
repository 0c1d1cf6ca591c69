#include "game/ui/Menus.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Content.h"
#include "engine/core/ContentReport.h"
#include "engine/core/Log.h"
#include "engine/storage/SaveFile.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "framework/audio/AudioMixerGroupSettings.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/MenuDialog.h"
#include "framework/menu/MenuFront.h"
#include "framework/menu/MenuHighScore.h"
#include "framework/menu/MenuSettings.h"
#include "game/StatsSetup.h"
#include "game/audio/AudioSceneObjects.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/ui/GameScreens.h"
#include "game/ui/MainMenu.h"
#include "support/GameHarness.h"

namespace {

using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::GameplayLinks;
using Zentrova::Torvella::UI::BuildMenusFrom;
using Zentrova::Torvella::UI::MenuObjects;

Engine::Button* ButtonAt(Engine::Scene& scene, const std::string& screen, const std::string& path) {
    Engine::Transform* t = &scene.Find(screen)->transform();
    size_t start = 0;
    while (t) {
        const size_t slash = path.find('/', start);
        t = t->Find(path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return t ? t->gameObject().GetComponent<Engine::Button>() : nullptr;
}

bool menusBuilt(const MenuObjects& m) {
    return m.canvas && m.mainMenu && m.levelSelect && m.pauseMenu && m.dialog && m.highScore && m.settings &&
           m.screens && !m.front;
}

struct MenuGame : TorvellaTest::GameHarness {
    MenuObjects menus;
    explicit MenuGame(Setup setup = {}) : GameHarness(std::move(setup)) { menus = game().menus(); }
    bool MenuOpenAndReady() { return menus.mainMenu->IsShown(); }
};

// The game's "OnGameEnd" carries the score alone. The high-score screen must pass such
// a chain on, so every run ends back on the main menu.
TEST(Menus, EveryRunEndsBackOnTheMainMenu) {
    MenuGame game;
    ASSERT_TRUE(menusBuilt(game.menus));
    EXPECT_EQ(GameplayLinks::screens, game.menus.screens);
    ASSERT_TRUE(game.RunUntil([&] { return game.MenuOpenAndReady(); }, 180));

    // With a menu, a tap on the playing field is not a start: the start control is.
    game.Tap();
    game.Frame(5);
    EXPECT_FALSE(GameManager::instance->gameStarted);

    Engine::Button* play = ButtonAt(game.scene(), "MainMenu", "Content/Play");
    ASSERT_NE(play, nullptr);
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        play->Press();
        ASSERT_TRUE(GameManager::instance->gameStarted);
        ASSERT_TRUE(game.RunUntil([&] { return !game.menus.mainMenu->isOpen; }, 120));
        // No taps: the first block knocks the figure off, the tower resets and the
        // end-of-run chain runs.
        ASSERT_TRUE(game.RunUntil([&] { return game.MenuOpenAndReady(); }, 60 * 40));
        EXPECT_EQ(GameManager::instance->phase(), GameManager::Phase::Idle);
        EXPECT_FALSE(game.menus.highScore->IsOpen());
        EXPECT_FALSE(game.menus.highScore->holdingChain());
        game.Frame(30);  // the button's double-tap guard lets go
    }
}

TEST(Menus, ARecordScreenHoldsTheChainUntilContinue) {
    MenuGame game;
    ASSERT_TRUE(menusBuilt(game.menus));
    ASSERT_TRUE(game.RunUntil([&] { return game.MenuOpenAndReady(); }, 180));
    game.menus.mainMenu->Close();
    game.Frame(60);

    // A run that beats the stored best, as the game records it before the chain.
    auto& bus = Zentrova::Framework::Events::GameEventManager::Instance();
    game.storage().Settings().SetInt("PPHighScore", 9);
    bus.Notify("OnGameStart");
    EXPECT_EQ(game.menus.highScore->bestBeforeRun, 9);
    game.storage().Settings().SetInt("PPScore", 14);
    game.storage().Settings().SetInt("PPHighScore", 14);
    bus.NotifyWithPriority("OnGameEnd", {1}, true);
    ASSERT_TRUE(game.menus.highScore->IsOpen());
    game.Frame(60);
    EXPECT_FALSE(game.menus.mainMenu->isOpen);
    EXPECT_EQ(game.menus.highScore->highScoreValueText->text(), "14");

    Engine::Button* next = ButtonAt(game.scene(), "HighScore", "Content/Panel/Continue");
    ASSERT_NE(next, nullptr);
    next->Press();
    // The chain goes on as the screen moves out: the main menu comes, the screen goes.
    EXPECT_TRUE(game.MenuOpenAndReady());
    EXPECT_FALSE(game.menus.highScore->holdingChain());
    ASSERT_TRUE(game.RunUntil([&] { return !game.menus.highScore->IsOpen(); }, 240));
    EXPECT_TRUE(game.MenuOpenAndReady());
}

TEST(Menus, TheSettingsSwitchesShowAndStoreTheMixerGroups) {
    MenuGame game;
    ASSERT_TRUE(menusBuilt(game.menus));
    ASSERT_TRUE(game.RunUntil([&] { return game.MenuOpenAndReady(); }, 180));
    ButtonAt(game.scene(), "MainMenu", "Content/Settings")->Press();
    ASSERT_TRUE(game.RunUntil([&] { return game.menus.settings->IsOpen() && !game.menus.settings->isAnimating; }, 120));

    Engine::Toggle* sound = game.menus.settings->SFX_toggle.Get();
    Engine::Toggle* music = game.menus.settings->Music_toggle.Get();
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(music, nullptr);
    EXPECT_TRUE(sound->isOn());
    EXPECT_TRUE(game.menus.settings->SFX_mixerGroupSettings->isOn);

    sound->SetIsOn(false);
    EXPECT_FALSE(game.menus.settings->SFX_mixerGroupSettings->isOn);
    EXPECT_EQ(game.storage().Saves().LoadBool("isSFXOn"), false);
    EXPECT_TRUE(game.menus.settings->Music_mixerGroupSettings->isOn);

    // Back closes the settings and leaves the main menu in front.
    game.input->FeedKey(Engine::Key::Escape, true);
    game.Frame();
    game.input->FeedKey(Engine::Key::Escape, false);
    ASSERT_TRUE(game.RunUntil([&] { return !game.menus.settings->IsOpen(); }, 120));
    EXPECT_TRUE(game.menus.mainMenu->IsShown());
    EXPECT_FALSE(game.menus.dialog->IsShown());
}

TEST(Menus, ABrokenMenuFileLeavesTheGameWithoutMenusButPlayable) {
    MenuGame::Setup setup;
    setup.content = [](Engine::MemoryContentSource& c) { c.Remove("ui/menus.json"); };
    MenuGame game(setup);
    const MenuObjects& none = game.menus;
    EXPECT_EQ(none.canvas, nullptr);
    EXPECT_EQ(GameplayLinks::screens, nullptr);
    // The program would stop with this line; the game itself stays playable.
    EXPECT_EQ(Engine::ContentReport::Of(game.scene()).fatal(),
              std::vector<std::string>{"content/ui/menus.json: cannot be read (missing file?)"});
    game.Frame(3);
    game.Tap();  // without menus a tap starts the run
    EXPECT_TRUE(GameManager::instance->gameStarted);
}

// A screen with a mistake is logged with its file and path and left out; the others
// are built. Written to a content folder of its own.
TEST(Menus, ABadScreenIsNamedAndLeftOutWhileTheOthersBuild) {
    MenuGame::Setup setup;
    setup.content = [](Engine::MemoryContentSource& c) {
        c.Put("ui/menus.json",
              R"({"canvas": {"name": "Menus", "canvas": {}}, "screens": ["ui/bad.json", "ui/good.json"]})");
        c.Put("ui/bad.json", R"({"type": "MenuSettings", "content": "Content", "buttons": {"Content/Go": "Jump"},
        "layout": {"name": "Broken", "children": [{"name": "Content", "children": [{"name": "Go", "button": {}}]}]}})");
        c.Put("ui/good.json", R"({"type": "MenuFront", "content": "Content",
        "layout": {"name": "Front", "children": [{"name": "Content"}]}})");
    };
    MenuGame game(setup);
    const MenuObjects& made = game.menus;
    game.Frame(2);
    EXPECT_EQ(Engine::ContentReport::Of(game.scene()).fatal(),
              std::vector<std::string>{
                  "content/ui/bad.json: /buttons/Content/Go: expected Start, OpenSettings, CloseSettings, "
                  "CloseHighScore, RateUs, LikeUs, FollowUs, OpenLevelSelect, OpenCharacterMenu, CloseLevelSelect, "
                  "PageLeft, PageRight, Pause, Resume or LeaveRun, found the text \"Jump\""});
    EXPECT_EQ(made.settings, nullptr);
    EXPECT_EQ(game.scene().Find("Broken"), nullptr);
    ASSERT_NE(made.front, nullptr);
    EXPECT_EQ(made.front->gameObject().name(), "Front");
}

// Every screen file of content/ui builds without a content error (the test suite's
// content check reads the files; this builds them).
TEST(Menus, TheAuthoredScreensBuildCleanly) {
    Engine::LogCapture log;
    MenuGame game;
    ASSERT_TRUE(game.RunUntil([&] { return game.MenuOpenAndReady(); }, 180));
    EXPECT_TRUE(menusBuilt(game.menus));
    EXPECT_EQ(log.Count(Engine::LogLevel::Error), 0);
    EXPECT_EQ(game.menus.mainMenu->HighScore->text(), "0");
    Engine::Transform* title = game.menus.mainMenu->content->transform().Find("Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->gameObject().GetComponent<Engine::Text>()->text(), "Lumora");
}

}  // namespace
