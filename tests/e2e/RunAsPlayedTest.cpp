#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/physics/RigidBody.h"
#include "engine/platform/Input.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/Text.h"
#include "game/gameplay/AutoplayBot.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"
#include "game/level_manager/LevelManager.h"
#include "game/level_manager/LevelingManager.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"
#include "game/ui/LevelSelectMenu.h"
#include "game/ui/MainMenu.h"
#include "support/GameHarness.h"

// The run as a player meets it, in the game as the program builds it (menus included):
// early and repeated taps, landings on blocks still on their way, the menu and Left
// Shift, a climb left half way, the theme's colours on the score.
namespace TorvellaTest {
namespace {

using Zentrova::Torvella::Gameplay::AutoplayBot;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::GameplayLinks;
using Zentrova::Torvella::Gameplay::Player;
using Zentrova::Torvella::Level::ChunksManager;

GameManager& Manager() {
    return *GameManager::instance;
}
ChunksManager& Spawner() {
    return *ChunksManager::instance;
}
Player& Figure() {
    return *Player::Instance;
}
float Height() {
    return Figure().transform().position().y;
}

// Blocks of this swing time, this far apart, from the next run on.
void Pace(float travel, float interval) {
    Spawner().lowSpeed = Spawner().highSpeed = 180.0f / travel;
    Spawner().lowInterval = Spawner().highInterval = interval;
}

// For blocks of 3 s swings: the figure is above the top when the block's edge reaches it.
constexpr float kSlowTapLead = 0.9f;

// Frames until block `idx` is this many seconds from coming to rest; then a tap.
bool TapWhenBlockIsDue(GameHarness& game, int idx, float secondsBefore) {
    const bool due = game.RunUntil(
        [&] {
            const float rest = AutoplayBot::TimeToArrival(idx);
            return rest >= 0 && rest <= secondsBefore;
        },
        60 * 20);
    if (due) game.Tap();
    return due;
}

// Records the figure's height as the physics step sees it, before the world moves.
class StepProbe : public Engine::Component {
public:
    std::vector<float> heights;

protected:
    void FixedUpdate() override {
        if (Player* p = Player::Instance) heights.push_back(p->transform().position().y);
    }
};

TEST(RunAsPlayed, ATapMovesTheFigureUpInTheFrameItArrives) {
    GameHarness game;
    game.Frame(3);
    ASSERT_TRUE(game.StartRunFromMenu());
    game.Frame(10);
    ASSERT_TRUE(Figure().iCanJump);
    const float standing = Height();
    auto* probe = game.scene().CreateObject("Probe")->AddComponent<StepProbe>();
    game.Frame();
    probe->heights.clear();

    // Pressed before frame N: in frame N the jump has begun, and its step saw it.
    game.input->FeedPointer({270, 480}, true);
    game.Frame();
    EXPECT_EQ(Figure().jumpCount, 1);
    EXPECT_GT(Height(), standing + 0.01f);
    ASSERT_EQ(probe->heights.size(), 1u);
    EXPECT_GT(probe->heights[0], standing + 0.01f);
}

TEST(RunAsPlayed, AJumpThatLandsNowhereNewEndsStandingAndTakesItsQueuedTap) {
    GameHarness game;
    game.Frame(3);
    Pace(3.0f, 4.0f);
    ASSERT_TRUE(game.StartRunFromMenu());
    const float T = Figure().jumpTransitionTime;
    ASSERT_GT(AutoplayBot::TimeToArrival(1), 2.5f * T);

    // At once, with no block on its way: up and back down where it stood. A tap 0.1 s
    // before it is back is queued and taken there.
    game.Tap();
    EXPECT_FALSE(Figure().iCanJump);
    game.Frame(static_cast<int>((T - 0.1f) * 60.0f));
    ASSERT_FALSE(Figure().iCanJump);
    game.Tap();
    ASSERT_TRUE(game.RunUntil([] { return Figure().jumpCount == 2; }, 30));
    ASSERT_TRUE(game.RunUntil([] { return Figure().iCanJump; }, static_cast<int>(T * 60.0f) + 10));
    EXPECT_NEAR(Height(), 0.0f, 1e-4f);
    EXPECT_EQ(Figure().jumpTimer, 0.0f);

    // It can still land on the block when it comes.
    ASSERT_TRUE(TapWhenBlockIsDue(game, 1, kSlowTapLead));
    ASSERT_TRUE(game.RunUntil([] { return Spawner().LandedIndex() == 1; }, 120));
    game.Frame(5);
    const int streak = Figure().PerfectJumpTotal;
    const int score = Spawner().Score();

    // The same on top of block 1: the jump comes back down on it, the streak is as it
    // was, and the figure jumps again at the next tap.
    ASSERT_GT(AutoplayBot::TimeToArrival(2), 1.5f * T);
    game.Tap();
    ASSERT_TRUE(game.RunUntil([] { return Figure().iCanJump; }, static_cast<int>(T * 60.0f) + 10));
    EXPECT_NEAR(Height(), 1.0f, 1e-4f);
    EXPECT_EQ(Figure().PerfectJumpTotal, streak);
    EXPECT_EQ(Spawner().Score(), score);
    EXPECT_TRUE(Manager().gameStarted);
    ASSERT_TRUE(TapWhenBlockIsDue(game, 2, kSlowTapLead));
    ASSERT_TRUE(game.RunUntil([] { return Spawner().LandedIndex() == 2; }, 120));
    EXPECT_TRUE(Manager().gameStarted);
    EXPECT_EQ(Figure().jumpCount, 5);
}

TEST(RunAsPlayed, AFigureThatLandedStaysOnTheBlocksTop) {
    struct Case {
        const char* name;
        float tapLead;  // seconds before block 1 comes to rest
        bool swinging;  // still on its way when the figure comes down on it
    };
    for (const Case& c : {Case{"on a block still swinging in", 0.7f, true}, Case{"on a block at rest", 0.5f, false}}) {
        SCOPED_TRACE(c.name);
        GameHarness game;
        game.Frame(3);
        Pace(1.5f, 1.4f);
        ASSERT_TRUE(game.StartRunFromMenu());
        ASSERT_TRUE(TapWhenBlockIsDue(game, 1, c.tapLead));
        float restBeforeLanding = -1;
        ASSERT_TRUE(game.RunUntil(
            [&] {
                if (Spawner().LandedIndex() == 1) return true;
                restBeforeLanding = AutoplayBot::TimeToArrival(1);
                return false;
            },
            120));
        EXPECT_EQ(restBeforeLanding > 0, c.swinging);
        EXPECT_NEAR(Height(), 1.0f, 1e-4f);
        float highest = Height(), lowest = Height();
        for (int i = 0; i < 50; ++i) {
            game.Frame();
            highest = std::max(highest, Height());
            lowest = std::min(lowest, Height());
        }
        EXPECT_NEAR(highest, 1.0f, 1e-4f);
        EXPECT_NEAR(lowest, 1.0f, 1e-4f);
        EXPECT_NEAR(glm::length(Figure().rb->velocity()), 0.0f, 1e-4f);
        EXPECT_TRUE(Figure().iCanJump);
    }
}

TEST(RunAsPlayed, LeftShiftWhileTheMenuIsStillOpeningStartsARunTheMenuStaysAway) {
    // Frames after launch: the menu's first frames, and later while it still moves in.
    for (int frames : {2, 20}) {
        SCOPED_TRACE(frames);
        GameHarness game;
        game.Frame(1);
        Pace(4.0f, 4.0f);  // no block reaches the figure before the menu would be gone
        game.Frame(frames - 1);
        auto* menu = game.game().menus().mainMenu;
        ASSERT_TRUE(GameplayLinks::screens->IsMainMenuOpen());
        game.PressKey(Engine::Key::LeftShift);
        ASSERT_TRUE(Manager().gameStarted);
        bool shown = false;
        for (int i = 0; i < 150; ++i) {
            game.Frame();
            shown = shown || menu->IsShown();
        }
        EXPECT_FALSE(shown);
        EXPECT_FALSE(GameplayLinks::screens->IsMainMenuOpen());
        EXPECT_FALSE(menu->isOpen);
        EXPECT_FALSE(menu->content->activeSelf());
        EXPECT_TRUE(Manager().gameStarted);
        // The run's own score is on screen once the menu has gone.
        EXPECT_TRUE(Spawner().scoreCounter->gameObject().activeInHierarchy());
    }
}

TEST(RunAsPlayed, LeavingAClimbEndsItAtOnceAndTheMenuComesBack) {
    GameHarness::Setup setup;
    setup.cohort = "LevelingProgression";
    GameHarness game(setup);
    game.Frame(3);
    ASSERT_TRUE(game.StartRunFromMenu());
    LevelingManager* climb = LevelingManager::Instance;
    ASSERT_TRUE(climb->IsStillAlive());
    game.Frame(30);
    Manager().exitRun();
    EXPECT_FALSE(climb->IsStillAlive());
    ASSERT_TRUE(game.RunUntil([] { return GameplayLinks::screens->IsMainMenuOpen(); }, 60 * 5));
    game.Frame(60);
    EXPECT_FALSE(Manager().gameStarted);
    EXPECT_FALSE(climb->progressBarParent->activeSelf());
}

TEST(RunAsPlayed, TheScoreTextTakesTheColoursOfEveryTheme) {
    GameHarness::Setup setup;
    // A level theme with a score colour of its own.
    setup.content = [](Engine::MemoryContentSource& content) {
        auto frost = nlohmann::json::parse(*content.Read("levels/themes/frost.json"));
        frost["scoreCounterColor"] = "#24527A";
        frost["scoreCounterShadowColor"] = "#FFFFFF80";
        content.Put("levels/themes/frost.json", frost.dump());
    };
    GameHarness game(setup);
    auto* builder = Zentrova::Torvella::Themes::ThemeBuilder::instance.Get();
    Engine::TextMesh* score = Spawner().scoreCounter.Get();
    ASSERT_NE(score, nullptr);
    ASSERT_TRUE(game.RunUntil([] { return GameplayLinks::screens->IsMainMenuOpen(); }, 60 * 3));
    auto expectColours = [&](const char* theme) {
        SCOPED_TRACE(theme);
        ASSERT_EQ(builder->currentTheme->name, theme);
        EXPECT_EQ(score->color, builder->currentTheme->scoreCounterColor);
        EXPECT_EQ(score->shadowColor, builder->currentTheme->scoreCounterShadowColor);
    };
    expectColours("Daybreak");
    // A slow-motion level, as its tile starts it.
    auto* levels = Zentrova::Torvella::LevelManager::LevelManager::instance.get();
    const std::optional<int> slow = levels->levelSettings->FindCategory("SlowMotion");
    ASSERT_TRUE(slow.has_value());
    ASSERT_TRUE(levels->StartLevel(*slow, 0));
    expectColours("Frost");
    EXPECT_EQ(score->color, glm::vec4(0x24 / 255.0f, 0x52 / 255.0f, 0x7A / 255.0f, 1.0f));
    game.Frame(30);
    Manager().exitRun();
    ASSERT_TRUE(game.RunUntil([] { return Manager().phase() == GameManager::Phase::Idle; }, 60 * 5));
    // Its page of the level select, in its theme; then the main menu in the player's.
    ASSERT_TRUE(game.RunUntil([&] { return game.game().menus().levelSelect->IsReady(); }, 60 * 3));
    expectColours("Frost");
    ASSERT_TRUE(game.TapElement("Close"));
    ASSERT_TRUE(game.RunUntil([] { return GameplayLinks::screens->IsMainMenuOpen(); }, 60 * 3));
    expectColours("Daybreak");
}

TEST(RunAsPlayed, TheMainMenuShowsScoresOf0FromTheStart) {
    GameHarness::Setup setup;
    // A placeholder where the scores go, so the test sees what the menu writes.
    setup.content = [](Engine::MemoryContentSource& content) {
        auto j = nlohmann::json::parse(*content.Read("ui/main_menu.json"));
        std::function<void(nlohmann::json&)> mark = [&](nlohmann::json& n) {
            if (n.is_object() && n.value("name", "") == "Value" && n.contains("text") && n["text"].is_object())
                n["text"]["text"] = "-";
            if (n.is_object() && n.contains("children"))
                for (auto& c : n["children"]) mark(c);
        };
        mark(j["layout"]);
        content.Put("ui/main_menu.json", j.dump());
    };
    GameHarness game(setup);
    auto* menu = game.game().menus().mainMenu;
    ASSERT_TRUE(game.RunUntil([&] { return menu->IsShown(); }, 60 * 3));
    EXPECT_EQ(menu->HighScore->text(), "0");
    EXPECT_EQ(menu->LastScore->text(), "0");
}

}  // namespace
}  // namespace TorvellaTest
