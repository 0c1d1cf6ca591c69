#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedText.h"
#include "engine/storage/SaveFile.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "framework/events/EventNames.h"
#include "framework/menu/MenuDialog.h"
#include "framework/menu/MenuHighScore.h"
#include "framework/stats/StatManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/gameplay/Player.h"
#include "modules/challenge/ChallengeCompletedAnimationStages.h"
#include "modules/challenge/ChallengeCompletedText.h"
#include "modules/challenge/ChallengeEndGameEventManager.h"
#include "modules/challenge/ChallengeManager.h"
#include "modules/challenge/MenuChallengeBar.h"
#include "support/GameHarness.h"
#include "support/Recorders.h"

// The challenges in the game as the program builds it, with the coins cohort: a run
// that completes a challenge ends with the completion screen, which grants its reward
// and passes the end of the run on to the menu.
namespace TorvellaTest {
namespace {

namespace Ch = Zentrova::Module::Challenge;
using Zentrova::Framework::Events::EventNames;
using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::GameplayLinks;

// The authored chain, its first challenge made "jump once" (and, with `only`, the only
// challenge), so one tap completes it.
GameHarness::Setup OneJumpChain(bool only = false) {
    GameHarness::Setup setup;
    setup.cohort = "Currency";
    setup.content = [only](Engine::MemoryContentSource& content) {
        auto s = nlohmann::json::parse(*content.Read("challenges/settings.json"));
        s["challenges"][0]["values"] = nlohmann::json::parse("[[1, 0, 0], [200, 0, 0], [600, 0, 0]]");
        if (only) {
            s["challenges"] = nlohmann::json::array({s["challenges"][0]});
            s["challenges"][0]["values"] = nlohmann::json::parse("[[1, 0, 0]]");
        }
        content.Put("challenges/settings.json", s.dump());
    };
    return setup;
}

// From the menu: one tap (a jump), then no more until the figure is knocked off; the
// new-best screen, if any, is continued as a player does.
void PlayOneJumpRun(GameHarness& game) {
    ASSERT_TRUE(game.StartRunFromMenu());
    game.Frame(20);
    game.Tap();
    GameManager* gm = GameManager::instance;
    ASSERT_TRUE(game.RunUntil([&] { return !gm->gameStarted; }, 60 * 30));
    ASSERT_TRUE(game.RunUntil([&] { return gm->phase() == GameManager::Phase::Idle; }, 60 * 10));
    if (auto* best = game.game().menus().highScore; best && best->IsOpen()) {
        ASSERT_TRUE(game.TapElement("Continue"));
    }
}

Ch::ChallengeCompletedAnimationStages* Stages() {
    return Engine::FindService<Ch::ChallengeCompletedAnimationStages>();
}

TEST(ChallengesE2ETest, ACompletedChallengeShowsItsScreenGrantsItsRewardAndPassesOnToTheMenu) {
    GameHarness game(OneJumpChain());
    Engine::Scene::CurrentScope current(game.scene());
    auto* log = game.scene().CreateObject("Log")->AddComponent<EventLog>();
    log->Listen({"OnChallengeCompleted", "RewardTotalCurrency", "challengeCompletedAnimationFinish"});
    auto* openings = game.scene().CreateObject("MenuLog")->AddComponent<EventLog>();
    openings->Listen({std::string(EventNames::OnMenuOpened)});
    auto* manager = Engine::FindService<Ch::ChallengeManager>();
    auto* link = game.scene().FindComponent<Ch::ChallengeEndGameEventManager>();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(game.RunUntil([] { return GameplayLinks::screens->IsMainMenuOpen(); }, 60 * 3));
    const int before = Zentrova::Framework::Stats::StatManager::Instance()->GetStatValue("TotalCurrency").GetInt();
    openings->entries.clear();

    PlayOneJumpRun(game);
    const int coins = Zentrova::Torvella::Gameplay::Player::Instance->currencyCount;
    ASSERT_EQ(log->Count("OnChallengeCompleted"), 1);
    ASSERT_TRUE(game.RunUntil([&] { return link->IsShowing(); }, 60 * 2));
    const int reward = manager->RewardAmount(1).value_or(-1);
    EXPECT_GE(reward, 20);
    // The "+N" is the amount drawn at completion, not a second draw.
    auto* texts = game.scene().FindComponent<Ch::ChallengeCompletedText>();
    ASSERT_NE(texts, nullptr);
    EXPECT_EQ(texts->textReward->text(), "+" + std::to_string(reward));
    EXPECT_EQ(texts->descriptionCompletedText->text(), "Jump 1 times");
    EXPECT_EQ(texts->descriptionNewText->text(), "Score 15 points in one run");
    EXPECT_EQ(log->Count("RewardTotalCurrency"), 0);  // granted by stage 2
    EXPECT_FALSE(GameplayLinks::screens->IsMainMenuOpen());

    ASSERT_TRUE(game.RunUntil([&] { return log->Count("challengeCompletedAnimationFinish") == 1; }, 60 * 10));
    EXPECT_EQ(log->Count("RewardTotalCurrency"), 1);
    EXPECT_FALSE(link->IsShowing());
    // The completed challenge earned a random character too: its unlock shows next and
    // closes on its own, then the main menu opens.
    ASSERT_TRUE(game.RunUntil([&] { return GameplayLinks::screens->IsMainMenuOpen(); }, 60 * 20));
    game.Frame(120);
    EXPECT_EQ(openings->Count(std::string(EventNames::OnMenuOpened)), 1);
    EXPECT_EQ(log->Count("RewardTotalCurrency"), 1);
    const int after = Zentrova::Framework::Stats::StatManager::Instance()->GetStatValue("TotalCurrency").GetInt();
    EXPECT_EQ(after, before + coins + reward);
    EXPECT_EQ(game.storage().Saves().LoadInt("TotalCurrencyValue"), after);
}

// With nothing completed the challenge link passes on at once: the menu opens once.
TEST(ChallengesE2ETest, NothingToShowOpensTheMenuOnce) {
    GameHarness::Setup setup;
    setup.cohort = "Currency";
    GameHarness game(setup);
    Engine::Scene::CurrentScope current(game.scene());
    auto* openings = game.scene().CreateObject("MenuLog")->AddComponent<EventLog>();
    openings->Listen({std::string(EventNames::OnMenuOpened)});
    auto* link = game.scene().FindComponent<Ch::ChallengeEndGameEventManager>();
    ASSERT_NE(link, nullptr);
    game.RunUntil([] { return GameplayLinks::screens->IsMainMenuOpen(); }, 60 * 3);
    openings->entries.clear();
    PlayOneJumpRun(game);
    ASSERT_TRUE(game.RunUntil([] { return GameplayLinks::screens->IsMainMenuOpen(); }, 60 * 3));
    game.Frame(120);
    EXPECT_EQ(openings->Count(std::string(EventNames::OnMenuOpened)), 1);
    EXPECT_FALSE(link->IsShowing());
    EXPECT_FALSE(link->holdingChain());
}

// A tap hurries a stage on only once its animation has played; the reward is granted
// once however the stages are hurried. The screen speaks the player's language.
TEST(ChallengesE2ETest, TapsHurryTheStagesAndTheRewardComesOnce) {
    GameHarness game(OneJumpChain());
    Engine::Scene::CurrentScope current(game.scene());
    auto* log = game.scene().CreateObject("Log")->AddComponent<EventLog>();
    log->Listen({"RewardTotalCurrency"});
    auto* link = game.scene().FindComponent<Ch::ChallengeEndGameEventManager>();
    PlayOneJumpRun(game);
    ASSERT_TRUE(game.RunUntil([&] { return link->IsShowing(); }, 60 * 2));
    Ch::ChallengeCompletedAnimationStages* stages = Stages();
    ASSERT_NE(stages, nullptr);
    game.Tap();
    EXPECT_EQ(stages->stageID, 1);  // too early: nothing
    ASSERT_TRUE(game.RunUntil([&] { return stages->canSkip; }, 60 * 3));
    ASSERT_EQ(stages->stageID, 1);
    game.Tap();
    EXPECT_EQ(stages->stageID, 2);
    EXPECT_EQ(log->Count("RewardTotalCurrency"), 1);
    ASSERT_TRUE(game.RunUntil([&] { return stages->canSkip; }, 60 * 3));
    game.Tap();
    EXPECT_EQ(stages->stageID, 3);
    // After the character unlock the challenge earned, which closes on its own.
    ASSERT_TRUE(game.RunUntil([&] { return GameplayLinks::screens->IsMainMenuOpen(); }, 60 * 20));
    EXPECT_EQ(log->Count("RewardTotalCurrency"), 1);

    // The next completion, in Chinese: the screen's texts follow the language.
    Engine::Localization::Main().SetLanguage("Chinese");
    auto* texts = game.scene().FindComponent<Ch::ChallengeCompletedText>();
    link->OpenPrompt = true;
    Zentrova::Framework::Events::GameEventManager::Instance().NotifyWithPriority(EventNames::OnGameEnd, {1}, true);
    game.Frame();
    EXPECT_TRUE(link->IsShowing());
    EXPECT_EQ(texts->descriptionCompletedText->text(), "跳跃 1 次");
    EXPECT_EQ(texts->descriptionNewText->text(), "单局得到 15 分");
    Engine::Localization::Main().SetLanguage("English");
    EXPECT_EQ(texts->descriptionNewText->text(), "Score 15 points in one run");
}

// The last challenge: its reward comes once and the "new challenge" stage is left out.
TEST(ChallengesE2ETest, TheLastChallengeSkipsTheNewChallengeStage) {
    GameHarness game(OneJumpChain(true));
    Engine::Scene::CurrentScope current(game.scene());
    auto* log = game.scene().CreateObject("Log")->AddComponent<EventLog>();
    log->Listen({"RewardTotalCurrency"});
    auto* link = game.scene().FindComponent<Ch::ChallengeEndGameEventManager>();
    PlayOneJumpRun(game);
    ASSERT_TRUE(game.RunUntil([&] { return link->IsShowing(); }, 60 * 2));
    Ch::ChallengeCompletedAnimationStages* stages = Stages();
    EXPECT_TRUE(stages->skipNextChallenge);
    std::vector<int> seen{stages->stageID};
    game.RunUntil(
        [&] {
            if (seen.back() != stages->stageID) seen.push_back(stages->stageID);
            return !link->IsShowing();
        },
        60 * 10);
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
    EXPECT_EQ(log->Count("RewardTotalCurrency"), 1);
    EXPECT_TRUE(Engine::FindService<Ch::ChallengeManager>()->AllChallengesComplete());
}

// The bar on the main menu as a player meets it: it names the first challenge, goes with
// the menu into a run and comes back after it; after a failed run the skip button offers
// the skip, which the dialog asks about; "Cancel" keeps the coins, "Buy" pays and the bar
// moves on to the next challenge.
TEST(ChallengesE2ETest, TheMenuBarOffersTheSkipThroughTheDialog) {
    GameHarness::Setup setup;
    setup.cohort = "Currency";
    setup.content = [](Engine::MemoryContentSource& content) {
        auto s = nlohmann::json::parse(*content.Read("challenges/settings.json"));
        s["MinimumChallengeNumber"] = 0;
        s["OtherChallengeTries"] = 1;
        content.Put("challenges/settings.json", s.dump());
    };
    GameHarness game(setup);
    Engine::Scene::CurrentScope current(game.scene());
    ASSERT_TRUE(game.RunUntil([] { return GameplayLinks::screens->IsMainMenuOpen(); }, 60 * 3));
    auto* bar = game.scene().FindComponent<Ch::MenuChallengeBar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->gameObject().activeInHierarchy());
    EXPECT_EQ(bar->challengeNumberText->gameObject().GetComponent<Engine::Text>()->text(), "Challenge 1");
    EXPECT_EQ(bar->challengeDescriptionText->gameObject().GetComponent<Engine::Text>()->text(), "Jump 15 times");
    EXPECT_FALSE(bar->skipButton->gameObject().activeSelf());

    // A run with no jump: the figure is knocked off, nothing is counted.
    ASSERT_TRUE(game.StartRunFromMenu());
    GameManager* gm = GameManager::instance;
    ASSERT_TRUE(game.RunUntil([] { return !GameplayLinks::screens->IsMainMenuOpen(); }, 60 * 3));
    game.Frame(60);
    EXPECT_FALSE(bar->gameObject().activeInHierarchy());
    ASSERT_TRUE(game.RunUntil([&] { return !gm->gameStarted; }, 60 * 30));
    if (auto* best = game.game().menus().highScore; best && best->IsOpen()) ASSERT_TRUE(game.TapElement("Continue"));
    ASSERT_TRUE(game.RunUntil([] { return GameplayLinks::screens->IsMainMenuOpen(); }, 60 * 10));
    ASSERT_TRUE(game.RunUntil([&] { return bar->skipButton->gameObject().activeInHierarchy(); }, 60 * 3));

    auto* stats = Zentrova::Framework::Stats::StatManager::Instance();
    const int before = stats->GetStatValue("TotalCurrency").GetInt();
    ASSERT_GE(before, 60);
    auto* dialog = Zentrova::Framework::Menu::MenuDialog::instance.get();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(game.TapElement("ChallengeSkip"));
    game.Frame(2);
    ASSERT_TRUE(dialog->IsOpen());
    EXPECT_EQ(dialog->answers(), (std::vector<std::string>{"Buy", "Cancel"}));
    EXPECT_EQ(dialog->title->text(), "Skip challenge 1?");
    EXPECT_EQ(dialog->message->text(), "Skip it for 60 coins");
    ASSERT_TRUE(game.TapElement("DialogAnswer2"));
    ASSERT_TRUE(game.RunUntil([&] { return !dialog->IsShown(); }, 60 * 3));
    EXPECT_EQ(stats->GetStatValue("TotalCurrency").GetInt(), before);
    EXPECT_TRUE(bar->skipButton->gameObject().activeSelf());

    ASSERT_TRUE(game.TapElement("ChallengeSkip"));
    ASSERT_TRUE(game.TapElement("DialogAnswer1"));
    game.Frame(5);
    EXPECT_EQ(stats->GetStatValue("TotalCurrency").GetInt(), before - 60);
    EXPECT_FALSE(bar->skipButton->gameObject().activeSelf());
    EXPECT_EQ(bar->challengeNumberText->gameObject().GetComponent<Engine::Text>()->text(), "Challenge 2");
    EXPECT_EQ(game.storage().Saves().LoadInt("Challenge_Number"), 2);
}

}  // namespace
}  // namespace TorvellaTest
