/*
 * Tests the high score screen as the first link of the prioritised "OnGameEnd" chain. When a run
 * ends, the screen either passes the event straight on to the next link or opens and holds the
 * chain until it is closed. Whether it opens depends on the event's arguments or, when these carry
 * only a marker, on the best score taken at game start and the run score it asks for. A router
 * component at priority 2 records what gets through.
 */
#include "framework/menu/MenuHighScore.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "framework/animation/AnimationTestSupport.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/MenuScreenManager.h"

namespace {

using namespace Zentrova::Framework;
using namespace Zentrova::Framework::Menu;
using Events::GameEventArgs;
using Events::GameEventManager;
using Events::Handler;

// The next link of the chain, as the game's end-of-run routers are: it ends the chain.
class Router : public Engine::Component {
public:
    std::vector<GameEventArgs> calls;
    void OnGameEnd(const GameEventArgs& args) { calls.push_back(args); }

protected:
    void Start() override {
        // The subscription is made in Start, so the router is not part of the chain until a frame
        // has run.
        GameEventManager::Instance().SubscribeWithPriority("OnGameEnd", Handler::Of(this, &Router::OnGameEnd), 2);
    }
};

// Builds the screen, its hidden content and the router. The screen component sits on the root,
// which stays active while only the content below it is switched off.
struct Chain : AnimationTest::World {
    MenuHighScore* screen = nullptr;
    Router* router = nullptr;
    Engine::Text* value = nullptr;

    Chain() {
        scene.CreateObject("MenuScreenManager")->AddComponent<MenuScreenManager>();
        auto* root = scene.CreateObject("HighScore");
        root->AddComponent<Engine::CanvasGroup>();
        screen = root->AddComponent<MenuHighScore>();
        auto* content = scene.CreateObject("Content", &root->transform());
        value = content->AddComponent<Engine::Text>("");
        content->SetActive(false);
        screen->menuScreen = content;
        screen->highScoreValueText = value;
        router = scene.CreateObject("Router")->AddComponent<Router>();
        // Runs the Start methods. Ending a run before this frame would find no router in the
        // chain.
        Frames(1);
    }
    void EndRun(const GameEventArgs& args) { GameEventManager::Instance().NotifyWithPriority("OnGameEnd", args, true); }
};

TEST(MenuHighScore, PassesTheChainOnAtOnceUnlessTheRunBeatsTheHighScore) {
    struct Case {
        const char* what;
        GameEventArgs args;
        std::optional<int> bestBeforeRun;
        std::optional<int> runScore;  // what the game reports when the event does not say
        bool shows;
    };
    // Two scores in the event outweigh the stored ones: 5 against 10 is no record although the
    // fields say 99 against 0. An equal score does not count either. A mistyped score is not
    // replaced by the stored ones, where 12 against 10 would have opened the screen.
    const std::vector<Case> cases = {
        {"score and high score, no record", {5, 10}, 0, 99, false},
        {"score and high score, equal", {10, 10}, std::nullopt, std::nullopt, false},
        {"score and high score, a record", {12, 10}, std::nullopt, std::nullopt, true},
        {"the game's marker, run score unknown", {1}, 10, std::nullopt, false},
        {"the game's marker, best before the run unknown", {1}, std::nullopt, 12, false},
        {"the game's marker, a record", {1}, 10, 12, true},
        {"the game's marker, no record", {1}, 10, 8, false},
        {"a mistyped score", {"twelve", 3}, 10, 12, false},
        {"a mistyped high score", {12, "ten"}, 10, 8, false},
        {"no argument at all", {}, 10, 8, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Chain w;
        w.screen->bestBeforeRun = c.bestBeforeRun;
        const std::optional<int> run = c.runScore;
        w.screen->readRunScore = [run] { return run; };
        w.EndRun(c.args);
        // An open screen means that the router has not been called yet, so exactly one of the two
        // happens.
        EXPECT_EQ(w.router->calls.size(), c.shows ? 0u : 1u);
        EXPECT_EQ(w.screen->IsOpen(), c.shows);
        EXPECT_EQ(w.screen->holdingChain(), c.shows);
        if (!c.shows) {
            ASSERT_EQ(w.router->calls.size(), 1u);
            EXPECT_EQ(w.router->calls[0].ArgsToString(), c.args.ArgsToString());  // passed on as it came
        }
    }
}

TEST(MenuHighScore, ClosingARecordScreenPassesTheHeldChainOnOnce) {
    Chain w;
    w.screen->bestBeforeRun = 3;
    w.screen->readRunScore = [] { return std::optional<int>(7); };
    w.EndRun({1});
    ASSERT_TRUE(w.screen->IsOpen());
    EXPECT_EQ(w.value->text(), "7");
    w.Frames(10);
    EXPECT_TRUE(w.router->calls.empty());

    w.screen->CloseMenu();
    // The chain goes on inside CloseMenu itself, with no frame in between, and carries the
    // argument of the original event.
    ASSERT_EQ(w.router->calls.size(), 1u);
    EXPECT_EQ(w.router->calls[0].GetInt(0), 1);
    w.screen->CloseMenu();
    w.Frames(10);
    EXPECT_EQ(w.router->calls.size(), 1u);
    EXPECT_FALSE(w.screen->IsOpen());

    // Every later run reaches the router again.
    w.screen->readRunScore = [] { return std::optional<int>(2); };
    // A score of 2 does not beat the best of 3, so the three runs pass straight through and bring
    // the router's count from 1 to 4.
    for (int run = 0; run < 3; ++run) w.EndRun({1});
    EXPECT_EQ(w.router->calls.size(), 4u);
}

TEST(MenuHighScore, TakesTheBestBeforeEachRunAtGameStart) {
    Chain w;
    w.screen->readRunScore = [] { return std::optional<int>(50); };
    w.screen->bestBeforeRun = 42;
    // Game start replaces the 42 set above with whatever can be read now, even when that is
    // nothing.
    GameEventManager::Instance().Notify("OnGameStart");
    // Without a statistics manager there is no best to compare with: the chain goes on.
    EXPECT_FALSE(w.screen->bestBeforeRun.has_value());
    w.EndRun({1});
    EXPECT_EQ(w.router->calls.size(), 1u);

    int best = 40;
    // Captured by reference, so a later change of the variable is what another read would see.
    w.screen->readBest = [&best] { return std::optional<int>(best); };
    GameEventManager::Instance().Notify("OnGameStart");
    best = 50;  // the run wrote its record before the chain: the screen kept the old best
    // The run's 50 is compared with the 40 read at game start and is a record. Reading the best
    // only now would compare 50 with 50 and keep the screen shut.
    w.EndRun({1});
    EXPECT_TRUE(w.screen->IsOpen());
    EXPECT_EQ(w.router->calls.size(), 1u);
}

}  // namespace
