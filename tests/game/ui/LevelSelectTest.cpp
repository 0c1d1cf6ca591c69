#include "game/ui/LevelSelectMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/localization/LocalizedText.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/level_manager/LevelManager.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"
#include "game/ui/LevelSelectTile.h"
#include "game/ui/MainMenu.h"
#include "game/ui/Menus.h"
#include "support/GameHarness.h"
#include "support/Recorders.h"

namespace {

using TorvellaTest::GameHarness;
using Zentrova::Torvella::Gameplay::GameplayLinks;
using Zentrova::Torvella::UI::LevelSelectMenu;
using Zentrova::Torvella::UI::LevelSelectTile;
using LevelManagerT = Zentrova::Torvella::LevelManager::LevelManager;

// The game with its level select open on its first page.
struct Pages : GameHarness {
    explicit Pages(Setup setup = {}) : GameHarness(std::move(setup)) {
        menu = game().menus().levelSelect;
        ok = RunUntil([] { return GameplayLinks::screens->IsMainMenuOpen(); }, 60);
        GameplayLinks::screens->OpenLevelSelect();
        ok = ok && RunUntil([&] { return menu->IsReady() && menu->nearest == 0; }, 60);
    }
    float X() const { return menu->scroll->content()->anchoredPosition().x; }
    void SetX(float x) {
        menu->scroll->StopMovement();
        menu->scroll->content()->SetAnchoredPosition({x, 0.0f});
    }
    std::string Term() const { return menu->levelTitle->gameObject().GetComponent<Engine::LocalizedText>()->term(); }
    std::string Theme() const { return Zentrova::Torvella::Themes::ThemeBuilder::instance->currentTheme->name; }
    bool Arrive(int page) {
        return RunUntil(
            [&] {
                return menu->fixedTarget == -1 && menu->nearest == page &&
                       std::fabs(X() - menu->scrollBreakpoints[page]) < 1.0f;
            },
            60 * 3);
    }
    LevelSelectTile* Tile(int category, int level) {
        for (LevelSelectTile* t : menu->gameObject().GetComponentsInChildren<LevelSelectTile>(true))
            if (t->categoryID == category && t->levelID == level) return t;
        return nullptr;
    }
    LevelSelectMenu* menu = nullptr;
    bool ok = false;
};

// Breakpoints 0, -1000, -2000, -3000 and the content at -1400: page 1 is current and, at
// rest, each frame of 1/60 s takes a tenth of the way to -1000.
TEST(LevelSelect, ThePagerSnapsToTheNearestBreakpoint) {
    Pages game;
    ASSERT_TRUE(game.ok);
    game.menu->scrollBreakpoints = {0, -1000, -2000, -3000};
    game.menu->pageCount = 4;
    game.menu->PaginationDots.resize(4);
    game.SetX(-1400.0f);
    game.Frame();
    EXPECT_EQ(game.menu->nearest, 1);
    EXPECT_NEAR(game.X(), -1360.0f, 0.5f);
    game.Frame();
    EXPECT_NEAR(game.X(), -1324.0f, 0.5f);
    EXPECT_EQ(game.Term(), "SlowMotion");
    // Half way between two, the first wins.
    game.SetX(-1500.0f);
    game.Frame();
    EXPECT_EQ(game.menu->nearest, 1);
}

// The arrows travel one page and show it only on arrival; at the ends they do nothing.
TEST(LevelSelect, PagingTravelsAndShowsThePageOnArrival) {
    Pages game;
    ASSERT_TRUE(game.ok);
    game.menu->ScrollLeft();
    EXPECT_EQ(game.menu->fixedTarget, -1);
    game.menu->ScrollRight();
    ASSERT_TRUE(game.Arrive(1));
    EXPECT_EQ(game.Term(), "SlowMotion");
    EXPECT_EQ(game.Theme(), "Frost");
    game.menu->ScrollRight();
    EXPECT_EQ(game.menu->fixedTarget, 2);
    game.Frame(3);
    // On the way: still page 1, its name and theme.
    EXPECT_EQ(game.menu->nearest, 2);
    EXPECT_EQ(game.Term(), "SlowMotion");
    EXPECT_EQ(game.Theme(), "Frost");
    ASSERT_TRUE(game.Arrive(2));
    EXPECT_EQ(game.Term(), "HighSpeed");
    EXPECT_EQ(game.Theme(), "Rush");
    game.menu->Goto(4);
    ASSERT_TRUE(game.Arrive(4));
    game.menu->ScrollRight();
    EXPECT_EQ(game.menu->fixedTarget, -1);
    // The pad's arrows page too.
    game.PressKey(Engine::Key::Left);
    ASSERT_TRUE(game.Arrive(3));
}

// Pages that are not there: a warning and nothing else, by Goto and by the page shown.
TEST(LevelSelect, PagesThatAreNotThereAreIgnored) {
    Pages game;
    ASSERT_TRUE(game.ok);
    for (int id : {-1, 5, 99}) {
        SCOPED_TRACE(id);
        Engine::LogCapture log;
        game.menu->Goto(id);
        EXPECT_EQ(game.menu->fixedTarget, -1);
        EXPECT_TRUE(log.Contains("there is no page " + std::to_string(id)));
        game.menu->OnSectionChange(id);
        game.Frame(2);
        EXPECT_EQ(game.menu->nearest, 0);
        EXPECT_EQ(game.Term(), "Standard");
    }
}

// A category of no theme of its own is shown in the player's theme, on every visit (not a
// random one), and its tiles take that theme's colours.
TEST(LevelSelect, APageWithoutAThemeKeepsThePlayersTheme) {
    GameHarness::Setup setup;
    setup.content = [](Engine::MemoryContentSource& c) {
        auto dusk = nlohmann::json::parse(*c.Read("themes/daybreak.json"));
        dusk["ID"] = 1;
        dusk["name"] = "Dusk";
        c.Put("themes/dusk.json", dusk.dump());
        auto catalogue = nlohmann::json::parse(*c.Read("themes/catalogue.json"));
        catalogue["themes"].push_back("themes/dusk.json");
        c.Put("themes/catalogue.json", catalogue.dump());
    };
    Pages game(setup);
    ASSERT_TRUE(game.ok);
    for (int visit = 0; visit < 8; ++visit) {
        SCOPED_TRACE(visit);
        game.menu->Goto(1);
        ASSERT_TRUE(game.Arrive(1));
        EXPECT_EQ(game.Theme(), "Frost");
        game.menu->Goto(0);
        ASSERT_TRUE(game.Arrive(0));
        EXPECT_EQ(game.Theme(), "Daybreak");
    }
    const auto daybreak = Zentrova::Torvella::Themes::ThemeBuilder::instance->PlayerTheme();
    LevelSelectTile* tile = game.Tile(0, 0);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(glm::vec3(tile->bg->color()), glm::vec3(daybreak->levelIncompleteColor));
}

// A category with every level done: its dot shows it, its counter reads 12/12.
TEST(LevelSelect, ACompletedCategoryShowsItsDotAndCount) {
    Pages game;
    ASSERT_TRUE(game.ok);
    auto* levels = LevelManagerT::instance.get();
    for (int l = 0; l < levels->CategoryGetLevelCount(1); ++l) levels->SaveLevelCompleted(1, l, true);
    game.menu->CloseMenu();
    ASSERT_TRUE(game.RunUntil([&] { return !game.menu->IsOpen(); }, 120));
    game.menu->OpenMenu();
    game.Frame();
    EXPECT_EQ(glm::vec3(game.menu->PaginationDots[1]->color()), glm::vec3(game.menu->PaginationComplete));
    EXPECT_EQ(glm::vec3(game.menu->PaginationDots[0]->color()), glm::vec3(game.menu->PaginationIncomplete));
    game.menu->Goto(1);
    ASSERT_TRUE(game.Arrive(1));
    EXPECT_EQ(game.menu->levelCounter->text(), "12/12");
    // The current page's dot is full, the others half.
    game.Frame(20);
    EXPECT_FLOAT_EQ(game.menu->PaginationDots[1]->alpha(), 1.0f);
    EXPECT_FLOAT_EQ(game.menu->PaginationDots[0]->alpha(), 0.5f);
}

// A level done since its tile last showed plays the checkmark once, with its sound; later
// openings show it done without playing it.
TEST(LevelSelect, ANewlyCompletedTilePlaysItsCheckmarkOnce) {
    Pages game;
    ASSERT_TRUE(game.ok);
    TorvellaTest::SoundLog sounds;
    LevelSelectTile* tile = game.Tile(0, 2);
    ASSERT_NE(tile, nullptr);
    EXPECT_FALSE(tile->isComplete);
    EXPECT_FALSE(tile->checkmark->activeSelf());
    LevelManagerT::instance->SaveLevelCompleted(0, 2, true);
    auto reopen = [&] {
        game.menu->CloseMenu();
        ASSERT_TRUE(game.RunUntil([&] { return !game.menu->IsOpen(); }, 120));
        game.menu->OpenMenu();
        game.Frame();
    };
    reopen();
    EXPECT_TRUE(tile->isComplete);
    EXPECT_TRUE(tile->checkmark->activeSelf());
    EXPECT_TRUE(tile->checkmarkAnimation->IsPlaying());
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), "levelCompleted"), 1);
    const auto theme = LevelSelectMenu::CategoryTheme(0);
    EXPECT_EQ(glm::vec3(tile->bg->color()), glm::vec3(theme->levelCompleteColor));
    reopen();
    EXPECT_TRUE(tile->checkmark->activeSelf());
    EXPECT_FALSE(tile->checkmarkAnimation->IsPlaying());
    EXPECT_TRUE(tile->checkmarkAnimation->IsComplete());
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), "levelCompleted"), 1);
}

// More pages than breakpoints: the shortest list wins, the rest is ignored, and that is
// said once.
TEST(LevelSelect, ListsOfDifferentLengthsUseTheShortest) {
    GameHarness::Setup setup;
    setup.content = [](Engine::MemoryContentSource& c) {
        auto j = nlohmann::json::parse(*c.Read("ui/level_select.json"));
        j["fields"]["scrollBreakpoints"] = {0, -1080, -2160};
        c.Put("ui/level_select.json", j.dump());
    };
    Engine::LogCapture log;
    Pages game(setup);
    ASSERT_TRUE(game.ok);
    EXPECT_EQ(game.menu->PageCount(), 3);
    game.menu->Goto(3);
    EXPECT_EQ(game.menu->fixedTarget, -1);
    game.menu->Goto(2);
    ASSERT_TRUE(game.Arrive(2));
    game.menu->ScrollRight();
    EXPECT_EQ(game.menu->fixedTarget, -1);
    EXPECT_FALSE(game.menu->PaginationDots[3]->gameObject().activeSelf());
    EXPECT_FALSE(game.menu->PaginationDots[4]->gameObject().activeSelf());
    int said = 0;
    for (const auto& line : log.Lines())
        said += line.text.find("level categories; showing the first 3") != std::string::npos;
    EXPECT_EQ(said, 1);
}

// The closing waits real time: also with the game's time stopped it ends, after its
// animations and 0.3 s, not at once.
TEST(LevelSelect, ClosingEndsInRealTimeWhileTimeStands) {
    Pages game;
    ASSERT_TRUE(game.ok);
    game.scene().time().SetTimeScale(0.0f);
    game.menu->CloseMenu();
    ASSERT_TRUE(game.menu->IsClosing());
    game.Frame(30);
    EXPECT_TRUE(game.menu->IsOpen());
    EXPECT_TRUE(game.RunUntil([&] { return !game.menu->IsOpen(); }, 40));
    EXPECT_FALSE(game.menu->IsClosing());
}

// The host shows an interstitial before the level select, each time it opens.
TEST(LevelSelect, EveryOpeningAsksTheHostForOneInterstitial) {
    Engine::LogCapture log;
    Pages game;
    ASSERT_TRUE(game.ok);
    auto interstitials = [&] {
        const auto sent = game.platform().nullHost().Sent();
        return std::count(sent.begin(), sent.end(), std::string(R"({"cmd":"7"})"));
    };
    EXPECT_EQ(interstitials(), 1);
    EXPECT_TRUE(log.Contains("进入挑战关卡选择界面的时候弹出一次插屏广告"));
    ASSERT_TRUE(game.TapElement("Close"));
    ASSERT_TRUE(game.RunUntil([] { return GameplayLinks::screens->IsMainMenuOpen(); }, 120));
    EXPECT_EQ(interstitials(), 1);
    ASSERT_TRUE(game.TapElement("Levels"));
    ASSERT_TRUE(game.RunUntil([&] { return game.menu->IsReady(); }, 120));
    EXPECT_EQ(interstitials(), 2);
}

}  // namespace
