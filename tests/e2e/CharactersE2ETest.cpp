#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/storage/SaveFile.h"
#include "framework/events/EventNames.h"
#include "framework/progress/ProgressManager.h"
#include "framework/stats/Stat.h"
#include "framework/stats/StatManager.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/Player.h"
#include "game/themes/ThemeBuilder.h"
#include "game/themes/ThemeManager.h"
#include "modules/character/CharacterManager.h"
#include "modules/character/CharacterSelection.h"
#include "modules/leaderboard/Leaderboards.h"
#include "support/GameHarness.h"
#include "support/Recorders.h"

namespace TorvellaTest {
namespace {

namespace fs = std::filesystem;
using Zentrova::Framework::Stats::Stat;
using Zentrova::Framework::Stats::StatManager;
using Zentrova::Module::Character::CharacterManager;
using Zentrova::Module::Character::CharacterSelection;
using Zentrova::Torvella::Themes::ThemeBuilder;
using Zentrova::Torvella::Themes::ThemeManager;

std::string RunProgram(const std::string& args) {
    std::string out;
    FILE* p = popen((std::string(TORVELLA_BINARY) + " " + args + " 2>/dev/null").c_str(), "r");
    if (!p) return out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    pclose(p);
    return out;
}

// One store across two launches: coins in hand, a priced character of another category
// bought and selected; at the next launch that figure stands on the tower, its theme is
// unlocked, and the program itself shows the keys.
TEST(CharactersE2E, ABoughtCharacterIsOnTheTowerAfterARelaunch) {
    const fs::path dir = fs::temp_directory_path() / ("torvella-chars-" + std::to_string(getpid()));
    fs::remove_all(dir);
    GameHarness::Setup setup;
    setup.cohort = "Currency";
    setup.dataFolder = dir;
    const int pufferId = 9;
    int balance = 0;
    {
        GameHarness game(setup);
        game.Frame(2);
        Engine::Scene::CurrentScope scope(game.scene());
        Zentrova::Framework::Events::GameEventManager::Instance().Notify(
            Zentrova::Framework::Events::EventNames::UpdateCurrency, {500, Stat::RewardCode});
        balance = StatManager::Instance()->GetStatValue("TotalCurrency").GetInt();
        auto puffer = CharacterManager::Instance()->CharacterSettings->GetCharacterFromID(pufferId);
        ASSERT_TRUE(puffer);
        ASSERT_EQ(puffer->CategoryInt, 1);
        ASSERT_GT(puffer->UnlockBuyPrice, 0);
        EXPECT_FALSE(ThemeManager::Instance()->UnlockedTheme(1));
        ASSERT_TRUE(CharacterSelection::instance->BuyCharacter(puffer, puffer->UnlockBuyPrice));
        balance -= puffer->UnlockBuyPrice;
        EXPECT_EQ(StatManager::Instance()->GetStatValue("TotalCurrency").GetInt(), balance);
        // Bought without a notice: its category's theme is unlocked at once.
        EXPECT_TRUE(ThemeManager::Instance()->UnlockedTheme(1));
        game.Frame(10);
    }
    {
        GameHarness game(setup);
        game.Frame(2);
        Engine::Scene::CurrentScope scope(game.scene());
        ThemeBuilder* builder = ThemeBuilder::instance;
        ASSERT_TRUE(builder->currentChar);
        EXPECT_EQ(builder->currentChar->ID, pufferId);
        EXPECT_TRUE(ThemeManager::Instance()->UnlockedTheme(1));
        EXPECT_EQ(StatManager::Instance()->GetStatValue("TotalCurrency").GetInt(), balance);
        ASSERT_TRUE(game.StartRunFromMenu());
        auto* player = Zentrova::Torvella::Gameplay::Player::Instance.get();
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(player->gameObject().name(), "FigurePuffer");
        EXPECT_EQ(&player->gameObject(), builder->currentFigure.Get());
    }
    const nlohmann::json dump = nlohmann::json::parse(RunProgram("--dump-saves --data-dir " + dir.string()));
    const nlohmann::json& saves = dump.at("saves");
    EXPECT_EQ(saves.at("SelectedCharacter"), (nlohmann::json{{"type", "int"}, {"value", pufferId}}));
    EXPECT_EQ(saves.at("SelectedCharacterRandom").at("value"), false);
    EXPECT_EQ(saves.at("CharacterUnlocked" + std::to_string(pufferId)).at("value"), true);
    EXPECT_EQ(saves.at("ThemeUnlocked1").at("value"), true);
    EXPECT_EQ(saves.at("TotalCurrencyValue").at("value"), balance);
    fs::remove_all(dir);
}

// Real runs of the bot in the default cohort (no coins, no challenges) reach the first
// statistic requirement: its character unlocks with a notice, is stored and counted,
// and the progress entry moves. The theme sounds are the theme's own.
TEST(CharactersE2E, TheBotsRunsUnlockACharacterByItsStatistic) {
    Engine::Random::Global().Seed(21);
    GameHarness::Setup setup;
    setup.autoplayRuns = 3;
    GameHarness game(setup);
    Engine::Scene::CurrentScope scope(game.scene());
    SoundLog sounds;
    auto* events = game.scene().CreateObject("Log")->AddComponent<EventLog>();
    events->Listen({"OnCharacterUnlock", "Character"});
    CharacterManager* characters = CharacterManager::Instance();
    auto chick = characters->CharacterSettings->GetCharacterFromID(2);
    ASSERT_EQ(chick->Statistic, "TotalRuns");
    ASSERT_EQ(chick->Value, 3);
    EXPECT_FALSE(characters->IsUnlocked(*chick));

    ASSERT_TRUE(game.RunUntil([&] { return game.quitRequested; }, 60 * 60 * 20));
    ASSERT_EQ(game.lines.size(), 3u);
    EXPECT_TRUE(characters->IsUnlocked(*chick));
    EXPECT_TRUE(characters->Status(2)->NewUnlockNotice);
    EXPECT_TRUE(characters->HasNewCharacters());
    EXPECT_EQ(game.storage().Saves().LoadBool("CharacterUnlocked2"), true);
    // A strong bot may reach other requirements too; every unlock is counted once.
    const int unlocked = characters->GetUnlockedCount(false);
    EXPECT_EQ(events->Count("Character"), unlocked);
    EXPECT_EQ(StatManager::Instance()->GetStatValue("CharactersUnlocked").GetInt(), unlocked + 1);
    const auto& fractions = Zentrova::Framework::Progress::ProgressManager::Instance()->Fractions();
    game.Frame(2);
    ASSERT_FALSE(fractions.empty());
    EXPECT_EQ(fractions.front().Divident, unlocked);
    EXPECT_EQ(fractions.front().Divisor, 25);

    // Three deaths on the first theme, each with its sound.
    EXPECT_EQ(std::count(sounds.played.begin(), sounds.played.end(), "theme1Death"), 3);
    for (const std::string& id : sounds.played) EXPECT_NE(id.rfind("theme0", 0), 0u) << id;
}

// The game switches the console's information lines off at its first frame; warnings
// (a sound or a template that is missing) must still show.
TEST(CharactersE2E, WarningsStillReachTheConsoleOnceTheGameSilencesItsInformation) {
    GameHarness game;
    game.Frame(2);
    testing::internal::CaptureStderr();
    Engine::Log::Info("an information line");
    Engine::Log::Warning("Sound 'theme0Cheer' does not exist; play ignored");
    const std::string console = testing::internal::GetCapturedStderr();
    EXPECT_EQ(console.find("an information line"), std::string::npos);
    EXPECT_NE(console.find("[warning] Sound 'theme0Cheer' does not exist"), std::string::npos);
}

// The whole game as built reports nothing wrong with its catalogue, figures or themes.
TEST(CharactersE2E, TheGameBuildsItsCatalogueWithoutAComplaint) {
    Engine::LogCapture log;
    GameHarness game;
    game.Frame(2);
    for (const auto& line : log.Lines())
        // The one expected warning: no game services behind the leaderboards.
        if (line.level != Engine::LogLevel::Info &&
            line.text != Zentrova::Module::Leaderboard::Leaderboards::ServicesUnavailable)
            ADD_FAILURE() << line.text;
    Engine::Scene::CurrentScope scope(game.scene());
    EXPECT_EQ(CharacterManager::Instance()->CharacterSettings->Characters.size(), 26u);
    EXPECT_EQ(ThemeBuilder::instance->themes.size(), 5u);
    // The catalogue's paths and the menus' accent graphics, each graphic once.
    EXPECT_EQ(ThemeBuilder::instance->uiColor.size(), 14u);
    EXPECT_EQ(CharacterSelection::instance->GetSelectedCharacter()->Name, "Sprout");

    // The character carousel's camera move: nearer and lower than the menu's, level with
    // the row of figures the carousel stands on the tower's radius.
    auto* follow = Zentrova::Torvella::Gameplay::CameraFollow::instance.get();
    ASSERT_NE(follow, nullptr);
    const glm::vec3 menu = follow->transform().position();
    follow->StartAnimationFromCurrentPosition("toCharacterSelect");
    game.Frame(60);
    const glm::vec3 select = follow->transform().position();
    EXPECT_NEAR(select.x, 0.0f, 1e-3);
    EXPECT_LT(select.y, menu.y);
    EXPECT_GT(select.z, menu.z);
    EXPECT_LT(select.z, -8.7f - 5.0f);
}

}  // namespace
}  // namespace TorvellaTest
