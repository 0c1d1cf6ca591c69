#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "engine/storage/SaveFile.h"
#include "framework/stats/StatManager.h"
#include "game/StatsSetup.h"
#include "support/GameHarness.h"

namespace TorvellaTest {
namespace {

using Zentrova::Framework::Stats::StatManager;

// The bot's runs with coins on: what it printed is what the statistics stored, the
// rewards of the challenges it completed included.
TEST(StatsE2ETest, AutoplayRunsReachTheStoredBalanceAndStatistics) {
    Engine::Random::Global().Seed(11);
    GameHarness::Setup setup;
    setup.cohort = "Currency";
    setup.autoplayRuns = 3;
    GameHarness game(setup);
    ASSERT_TRUE(game.RunUntil([&] { return game.quitRequested; }, 60 * 60 * 20));
    game.Frame(60);  // the save 0.5 s after the last game over
    ASSERT_TRUE(StatManager::InstanceExists());
    StatManager::Instance()->WaitForSaves();

    ASSERT_EQ(game.lines.size(), 3u);
    int coins = 0, rewards = 0, jumps = 0, perfect = 0, best = 0;
    for (const std::string& line : game.lines) {
        const nlohmann::json run = nlohmann::json::parse(line);
        coins += run.at("coins").get<int>();
        rewards += run.at("reward").get<int>();
        jumps += run.at("jumps").get<int>();
        perfect += run.at("perfect").get<int>();
        best = std::max(best, run.at("score").get<int>());
    }
    EXPECT_GT(coins, 0);
    EXPECT_GT(rewards, 0);
    Engine::SaveFile& saves = game.storage().Saves();
    EXPECT_EQ(saves.LoadInt("TotalCurrencyValue"), 75 + coins + rewards);
    EXPECT_EQ(saves.LoadInt("CoinsCollectedValue"), coins);
    EXPECT_EQ(saves.LoadInt("TotalRunsValue"), 3);
    EXPECT_EQ(saves.LoadInt("TotalJumpsValue"), jumps);
    EXPECT_EQ(saves.LoadInt("TotalPerfectJumpsValue"), perfect);
    EXPECT_EQ(saves.LoadInt("TopScoreValue"), best);
    EXPECT_GE(saves.LoadInt("DaysPlayedInARowValue").value_or(0), 1);
    // The coin counter counts its pick-ups as well.
    game.scene().Destroy(game.scene().Find("CurrencyManager"));
    game.Frame();
    EXPECT_EQ(saves.LoadInt("SavedCurrency"), coins);
}

}  // namespace
}  // namespace TorvellaTest
