#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/Settings.h"
#include "framework/events/GameEventManager.h"
#include "game/gameplay/AutoplayBot.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/Platform.h"
#include "game/gameplay/Player.h"
#include "support/GameHarness.h"

namespace TorvellaTest {
namespace {

using Zentrova::Torvella::Gameplay::AutoplayBot;
using Zentrova::Torvella::Gameplay::CameraFollow;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::Player;
using Zentrova::Torvella::Level::ChunksManager;

class Owner : public Engine::Component {};

GameManager& Manager() {
    return *GameManager::instance;
}
ChunksManager& Spawner() {
    return *ChunksManager::instance;
}
Player& Figure() {
    return *Player::Instance;
}

// The swing time of every block, so a tap can be timed by hand.
constexpr float kTravel = 1.5f;
// Taps this long before a block comes to rest: the figure is above the block's
// top when its edge arrives and comes down on it.
constexpr float kTapLead = 0.6f;

// Starts an endless run from the main menu, as a player does.
void StartRun(GameHarness& game) {
    game.Frame(3);
    ASSERT_NE(GameManager::instance, nullptr);
    Spawner().lowSpeed = Spawner().highSpeed = 180.0f / kTravel;
    ASSERT_NE(Player::Instance, nullptr);
    ASSERT_EQ(Manager().phase(), GameManager::Phase::Idle);
    ASSERT_TRUE(game.StartRunFromMenu());
}

// Taps once block `idx` is this many seconds from coming to rest under the figure.
bool TapWhenBlockIsDue(GameHarness& game, int idx, float secondsBefore) {
    bool due = game.RunUntil(
        [&] {
            const float rest = AutoplayBot::TimeToArrival(idx);
            return rest >= 0 && rest <= secondsBefore;
        },
        600);
    if (due) game.Tap();
    return due;
}

TEST(GameRunTest, ATimedTapLandsTheFigureOnTheFirstBlock) {
    GameHarness game;
    StartRun(game);
    ASSERT_TRUE(TapWhenBlockIsDue(game, 1, kTapLead));
    ASSERT_TRUE(game.RunUntil([] { return Spawner().LandedIndex() == 1; }, 120));
    game.Frame(10);
    EXPECT_TRUE(Manager().gameStarted);
    EXPECT_TRUE(Figure().canUpdate);
    EXPECT_NEAR(Figure().transform().position().y, 1.0f, 0.05f);  // standing on its top
    EXPECT_EQ(Spawner().Score(), 1);
    EXPECT_EQ(Figure().jumpCount, 1);
    // The camera rose with the landing.
    EXPECT_GT(CameraFollow::instance->transform().position().y, CameraFollow::instance->startPos.y + 0.3f);
}

TEST(GameRunTest, AMissedTapGetsTheFigureKnockedOffAndTheRecordsAreStored) {
    // No tap at all, and a tap so late that the block meets the rising figure.
    for (float tapLead : {-1.0f, 0.35f}) {
        SCOPED_TRACE(tapLead < 0 ? "no tap" : "late tap");
        GameHarness game;
        auto& bus = Zentrova::Framework::Events::GameEventManager::Instance();
        int deaths = 0;
        auto* owner = game.scene().CreateObject("Listener")->AddComponent<Owner>();
        bus.Subscribe("OnDeath", Zentrova::Framework::Events::Handler::Named(
                                     owner, "count", [&deaths](const void*, const auto&) { ++deaths; }));
        StartRun(game);
        const glm::vec3 before = Figure().transform().position();
        if (tapLead > 0) {
            ASSERT_TRUE(TapWhenBlockIsDue(game, 1, tapLead));
        }
        ASSERT_TRUE(game.RunUntil([] { return !Manager().gameStarted; }, 600));
        EXPECT_EQ(deaths, 1);
        EXPECT_EQ(Spawner().LandedIndex(), 0);
        EXPECT_EQ(Figure().jumpCount, tapLead > 0 ? 1 : 0);
        game.Frame(30);
        const glm::vec3 after = Figure().transform().position();
        EXPECT_GT(glm::length(after - before), 1.0f);  // pushed off its place
        auto& settings = game.storage().Settings();
        EXPECT_EQ(settings.GetInt("PPScore", -1), 0);
        EXPECT_EQ(settings.GetInt("PPAverageCount"), 1);
        EXPECT_EQ(settings.GetInt("PPHighScore", -1), 0);
    }
}

TEST(GameRunTest, ARunWithLandingsStoresItsScoreAndTheNextTapStartsAgain) {
    GameHarness game;
    StartRun(game);
    for (int idx = 1; idx <= 3; ++idx) {
        ASSERT_TRUE(TapWhenBlockIsDue(game, idx, kTapLead)) << idx;
        ASSERT_TRUE(game.RunUntil([idx] { return Spawner().LandedIndex() == idx; }, 120)) << idx;
    }
    const int score = Spawner().Score();
    EXPECT_GE(score, 3);  // three blocks, plus any perfect bonus
    ASSERT_TRUE(game.RunUntil([] { return !Manager().gameStarted; }, 900));
    EXPECT_EQ(game.storage().Settings().GetInt("PPHighScore"), score);
    EXPECT_EQ(game.storage().Settings().GetInt("PPTodayScore"), score);
    // Pull-out, reset, "OnGameEnd": the new best shows; past it the main menu starts the next.
    ASSERT_TRUE(game.RunUntil([] { return Manager().phase() == GameManager::Phase::Idle; }, 600));
    game.Frame(2);
    EXPECT_EQ(Spawner().PlatformCount(), 0);
    ASSERT_TRUE(game.TapElement("Continue"));
    ASSERT_TRUE(game.StartRunFromMenu());
    EXPECT_EQ(Spawner().Score(), 0);
    EXPECT_TRUE(Figure().canUpdate);
    EXPECT_NEAR(Figure().transform().position().y, 0.0f, 0.05f);
}

std::vector<std::string> Autoplay(uint64_t seed, int runs) {
    Engine::Random::Global().Seed(seed);
    GameHarness::Setup setup;
    setup.autoplayRuns = runs;
    GameHarness game(setup);
    game.RunUntil([&] { return game.quitRequested; }, 60 * 60 * 20);
    return game.lines;
}

TEST(GameRunTest, AutoplayPlaysRepeatableRunsIntoTheTens) {
    const auto first = Autoplay(42, 2);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(Autoplay(42, 2), first);
    int best = 0;
    for (const std::string& line : first) {
        auto j = nlohmann::json::parse(line);
        for (const char* key : {"run", "score", "jumps", "perfect", "coins", "seconds"}) EXPECT_TRUE(j.contains(key));
        best = std::max(best, j["score"].get<int>());
        EXPECT_GE(j["jumps"].get<int>(), j["perfect"].get<int>());
    }
    EXPECT_GE(best, 10);
}

}  // namespace
}  // namespace TorvellaTest
