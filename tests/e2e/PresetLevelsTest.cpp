/*
 * Plays numbered preset levels with the autoplay bot and checks what a finished run leaves in the
 * scene, the event log, the level records and the printed result. Most tests build a game
 * in-process, step it frame by frame until the bot asks to quit, and then read its state through
 * the game's singletons, so the game has to outlive those checks. The launch errors are tested
 * against the real binary in a child process, because exit code and output streams exist only
 * there.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/wait.h>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/TextMesh.h"
#include "game/gameplay/AutoplayBot.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/ScoreIndicator.h"
#include "game/level/LevelData.h"
#include "game/level_manager/LevelManager.h"
#include "support/GameHarness.h"
#include "support/Recorders.h"

// Preset levels played through by the bot in the game as built: what a completed tower
// leaves behind, what it pays, the goal marker, and what the bot prints.
namespace TorvellaTest {
namespace {

using Zentrova::Torvella::Gameplay::AutoplayBot;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::ScoreIndicator;
using Zentrova::Torvella::Level::ChunksManager;
using LevelManagerT = Zentrova::Torvella::LevelManager::LevelManager;

// A game whose bot plays `level` `runs` times; each printed line is kept with the
// number the run's score counter showed when it was printed.
struct BotGame {
    std::vector<std::string> lines;
    std::vector<std::string> counterShown;
    // Declared last, so it is destroyed first: the vectors its print callback writes to are still
    // alive while the game shuts down.
    std::unique_ptr<GameHarness> game;

    // The print callback captures this, so a BotGame has to stay where it was constructed; moving
    // it would leave the callback writing to the old object.
    BotGame(const std::string& level, int runs, const std::string& cohort = {}) {
        GameHarness::Setup setup;
        setup.level = level;
        setup.autoplayRuns = runs;
        setup.cohort = cohort;
        setup.printLine = [this](const std::string& line) {
            lines.push_back(line);
            const ChunksManager* spawner = ChunksManager::instance;
            // Pushes an empty text when there is no counter, which keeps both vectors the same
            // length: counterShown[i] always belongs to lines[i].
            counterShown.push_back(spawner && spawner->scoreCounter ? spawner->scoreCounter->text : "");
        };
        game = std::make_unique<GameHarness>(setup);
    }
    // Returns false if the bot has not asked to quit within the limit, 14,400 frames by default,
    // so a stuck run fails the test instead of hanging it.
    bool PlayAll(int frames = 60 * 240) {
        return game->RunUntil([&] { return game->quitRequested; }, frames);
    }
};

// Looks only at direct children of the main camera and adds 1 for each name that matches; with no
// main camera the count is 0.
int FireworksUnderTheCamera(Engine::Scene& scene) {
    Engine::Camera* camera = Engine::Camera::Main(scene);
    int n = 0;
    if (camera)
        for (Engine::Transform* child : camera->transform().children()) n += child->gameObject().name() == "Fireworks";
    return n;
}

TEST(PresetLevels, CompletedTowersLeaveNoFireworksBehind) {
    BotGame bot("PerfectJumps:1", 3);
    int most = 0;
    ASSERT_TRUE(bot.game->RunUntil(
        [&] {
            // Sampled inside the stop condition because the fireworks are short-lived: a count
            // taken after the last run could miss them, and the zero expected below would then
            // prove nothing.
            most = std::max(most, FireworksUnderTheCamera(bot.game->scene()));
            return bot.game->quitRequested;
        },
        60 * 240));
    ASSERT_EQ(bot.lines.size(), 3u);
    EXPECT_GE(most, 1);  // each completion showed them
    bot.game->Frame(60 * 8);
    EXPECT_EQ(FireworksUnderTheCamera(bot.game->scene()), 0);
}

TEST(PresetLevels, TheFirstCompletionOfAStandardLevelPaysItsReward) {
    BotGame bot("Standard:1", 2, "Currency");
    // The listener has to be in place before the game is stepped, or the first launch's coins
    // would be missing from the log.
    auto* log = bot.game->scene().CreateObject("Log")->AddComponent<EventLog>();
    log->Listen({"UpdateCurrency", "OnLevelCompleted"});
    ASSERT_TRUE(bot.PlayAll());
    auto* played = bot.game->scene().FindComponent<AutoplayBot>();
    ASSERT_NE(played, nullptr);
    ASSERT_EQ(played->played().size(), 2u);
    ASSERT_TRUE(played->played()[0].completed);
    ASSERT_TRUE(played->played()[1].completed);
    std::vector<int> rewards;
    // The size check comes before args[1] is read, so an UpdateCurrency event with another number
    // of arguments is skipped rather than indexed out of range.
    for (const auto& e : log->entries)
        if (e.name == "UpdateCurrency" && e.args.size() == 2 && e.args[1].AsInt() == GameManager::kRewardCode)
            rewards.push_back(e.args[0].AsInt());
    // The first launch's coins, then once the level's reward with the coins of that run;
    // the repeat pays nothing.
    const GameManager& gm = *GameManager::instance;
    EXPECT_EQ(rewards, (std::vector<int>{gm.StartCurrency, played->played()[0].coins + gm.levelCompleteReward}));
    EXPECT_EQ(log->Count("OnLevelCompleted"), 1);
    const std::optional<int> standard = LevelManagerT::instance->levelSettings->FindCategory("Standard");
    ASSERT_TRUE(standard.has_value());
    // Level numbers in the setup text start at 1 and the manager's indices at 0, so "Standard:1"
    // is index 0 here.
    EXPECT_TRUE(LevelManagerT::instance->GetLevelCompleted(*standard, 0));
}

TEST(PresetLevels, ThePrintedScoreIsWhatTheCounterShowed) {
    // A mode whose streaks score, and one of the endless rules.
    for (const char* level : {"PerfectJumps:2", "Standard:2"}) {
        SCOPED_TRACE(level);
        BotGame bot(level, 1);
        ASSERT_TRUE(bot.PlayAll());
        ASSERT_EQ(bot.lines.size(), 1u);
        const auto j = nlohmann::json::parse(bot.lines[0]);
        EXPECT_TRUE(j["completed"].get<bool>());
        EXPECT_GT(j["score"].get<int>(), 0);
        EXPECT_EQ(std::to_string(j["score"].get<int>()), bot.counterShown[0]);
    }
}

TEST(PresetLevels, TheGoalMarkerStandsAtTheLevelsHeight) {
    BotGame bot("Fireball:3", 1);
    GameHarness& game = *bot.game;
    // The active level and the goal marker are read only once the run has started.
    ASSERT_TRUE(game.RunUntil([] { return GameManager::instance && GameManager::instance->gameStarted; }, 60 * 5));
    const auto& level = *LevelManagerT::instance->ActiveLevelData;
    const int goal = level.GetHeight(true);
    ASSERT_LT(goal, level.GetHeight(false));  // the fireballs do not count
    ScoreIndicator* marker = ScoreIndicator::indicators[ScoreIndicator::IndicatorStat::LevelGoal].Get();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetScore(), static_cast<float>(goal));
    game.Frame(120);
    EXPECT_TRUE(marker->Shown());
    EXPECT_NEAR(marker->YPos(), static_cast<float>(goal), 0.5f);
    ASSERT_TRUE(bot.PlayAll());
    EXPECT_TRUE(marker->ScoreAchieved);
}

// Runs the program; its exit code, and what it wrote to stdout and to stderr.
struct Outcome {
    int code = -1;
    std::string out, err;
};
// The shell splits args into options and sends stderr to a file, since popen hands back stdout
// alone. Paths carry the process id, for example /tmp/torvella-preset-4711 and the same name with
// .err, so test processes running at once stay apart. Both are deleted at the end, so the next
// call begins without saved data.
Outcome RunProgram(const std::string& args) {
    const std::string dir = "/tmp/torvella-preset-" + std::to_string(::getpid());
    const std::string errFile = dir + ".err";
    const std::string cmd = std::string(TORVELLA_BINARY) + " --data-dir " + dir + " " + args + " 2>" + errFile;
    Outcome o;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) o.out += buf;
        const int status = pclose(p);
        // pclose returns a wait status, not the exit code itself. A program killed by a signal
        // gives -1, as does a popen that fails.
        o.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    if (FILE* f = std::fopen(errFile.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, f)) o.err += buf;
        std::fclose(f);
    }
    std::filesystem::remove_all(dir);
    std::filesystem::remove(errFile);
    return o;
}

TEST(PresetLevelsProgram, ALevelThatIsNotThereIsAOneLineErrorAndExitCode2) {
    // An unknown category, then the numbers just below and just above the valid range;
    // Standard:12, the last level, is the good case further down.
    for (const char* level : {"Turbo:1", "Standard:0", "Standard:13"}) {
        SCOPED_TRACE(level);
        const Outcome o = RunProgram(std::string("--headless --frames 30 --level ") + level);
        EXPECT_EQ(o.code, 2);
        EXPECT_EQ(o.out, "");
        ASSERT_FALSE(o.err.empty());
        // The first newline being the last character means exactly one line, properly ended.
        EXPECT_EQ(o.err.find('\n'), o.err.size() - 1) << o.err;
        EXPECT_NE(o.err.find(level), std::string::npos) << o.err;
    }
    // A good one plays.
    EXPECT_EQ(RunProgram("--headless --frames 30 --level Standard:12 --log-level error").code, 0);
}

TEST(PresetLevels, ALevelThatIsNotThereStartsNothing) {
    GameHarness::Setup setup;
    setup.level = "Fireball:99";
    GameHarness game(setup);
    EXPECT_NE(game.game().levelError().find("\"99\" is not a level of Fireball"), std::string::npos)
        << game.game().levelError();
    // 180 frames give a wrongly scheduled start time to show itself before the checks.
    game.Frame(60 * 3);
    EXPECT_FALSE(GameManager::instance->gameStarted);
    EXPECT_FALSE(LevelManagerT::instance->LevelStartPending());
}

}  // namespace
}  // namespace TorvellaTest
