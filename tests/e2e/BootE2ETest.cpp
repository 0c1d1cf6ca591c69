#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/menu/MenuDialog.h"
#include "framework/menu/MenuHighScore.h"
#include "framework/menu/MenuSettings.h"
#include "framework/stats/StatManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/rateus/RateUs.h"
#include "game/ui/Lang.h"
#include "game/ui/Menus.h"
#include "host/FadeOut.h"
#include "host/PreloadBar.h"
#include "host/PreloadController.h"
#include "modules/leaderboard/Leaderboards.h"
#include "support/GameHarness.h"
#include "support/Recorders.h"

// The boot, the split tests, the rating prompt and the leaderboards in the game as the
// program builds it.
namespace TorvellaTest {
namespace {

using Zentrova::Torvella::Gameplay::GameManager;
using Zentrova::Torvella::Gameplay::GameplayLinks;
namespace Events = Zentrova::Framework::Events;

bool MainMenuOpen() {
    auto* screens = GameplayLinks::screens.get();
    return screens && screens->IsMainMenuOpen();
}

double Now(GameHarness& game) {
    return game.scene().time().unscaledTime();
}

// The game manager's first frame has run (it marks the first launch done).
bool GameStarted(GameHarness& game) {
    return game.storage().Settings().GetInt("PPFirstTime", 1) == 0;
}

TEST(BootE2ETest, WithoutAGroupTheGameIsThereFromTheFirstFrame) {
    GameHarness game;
    ASSERT_NE(GameManager::instance, nullptr);
    // Not drawn, not even once: hidden, or already gone when the build flushed what it destroyed.
    EXPECT_TRUE(!FadeOut::instance || !FadeOut::instance->gameObject().activeInHierarchy());
    EXPECT_EQ(PreloadController::instance->state(), PreloadController::State::Done);
    game.Frame();
    EXPECT_EQ(FadeOut::instance, nullptr);
    EXPECT_TRUE(GameStarted(game));  // the game manager ran its first frame
    EXPECT_TRUE(game.StartRunFromMenu());
}

TEST(BootE2ETest, TheLoadingScreenGroupStartsTheGameAfterThreeSeconds) {
    GameHarness::Setup setup;
    setup.splitTests = {{"LoadingScreen", "Shown"}};
    GameHarness game(setup);
    FadeOut* overlay = FadeOut::instance;
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->TabletitleTXT->text(), Lang::Instance().getWord("I'M NOT CALLED MARZIPOD"));
    EXPECT_EQ(overlay->LoTxt->text(), Lang::Instance().getWord("LOADING"));
    EXPECT_EQ(GameManager::instance, nullptr);  // built behind the overlay, from the first frame on

    // The scene is built within a few frames, but nothing of it runs yet: a tap starts nothing.
    ASSERT_TRUE(game.RunUntil([] { return GameManager::instance != nullptr && GameplayLinks::screens; }, 30));
    game.Frame(30);
    game.Tap();
    game.Frame(5);
    EXPECT_FALSE(GameManager::instance->gameStarted);
    EXPECT_FALSE(MainMenuOpen());
    EXPECT_GT(PreloadBar::instance->loadBarState, 0.0f);

    EXPECT_FALSE(GameStarted(game));
    ASSERT_TRUE(game.RunUntil([&] { return GameStarted(game); }, 60 * 5));
    EXPECT_GE(Now(game), 3.0);
    EXPECT_LT(Now(game), 3.2);
    // Then the overlay fades out and goes, and the game plays.
    ASSERT_TRUE(game.RunUntil([] { return FadeOut::instance == nullptr; }, 60));
    EXPECT_TRUE(game.StartRunFromMenu());
    EXPECT_EQ(PreloadController::instance->state(), PreloadController::State::Done);
}

TEST(BootE2ETest, TheInterstitialGroupTunesTheGameManager) {
    for (bool fewer : {false, true}) {
        GameHarness::Setup setup;
        if (fewer) setup.splitTests = {{"Interstitials", "Fewer"}};
        GameHarness game(setup);
        game.Frame(3);
        EXPECT_FLOAT_EQ(GameManager::instance->interstitialMinTime, 30.0f);
        EXPECT_EQ(GameManager::instance->minRunsForInterstitial, fewer ? 3 : 5);
    }
}

struct TempFolder {
    TempFolder() : path(std::filesystem::temp_directory_path() / ("torvella-boot-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    std::filesystem::path path;
};

TEST(BootE2ETest, ThreeLaunchesAndTwoRunsAreCountedForThePublisher) {
    TempFolder folder;
    for (int launch = 0; launch < 3; ++launch) {
        GameHarness::Setup setup;
        setup.dataFolder = folder.path;
        GameHarness game(setup);
        if (launch < 2) {
            ASSERT_TRUE(game.StartRunFromMenu());
        }
        game.Frame(10);
        if (launch == 2) {
            EXPECT_EQ(game.storage().Settings().GetInt("Mirthkit_AppLaunchCount"), 3);
            EXPECT_EQ(game.storage().Settings().GetInt("Mirthkit_GameCount"), 2);
            EXPECT_FALSE(PreloadController::instance->firstLaunch);
        } else if (launch == 0) {
            EXPECT_TRUE(PreloadController::instance->firstLaunch);
        }
    }
}

// The in-game dialog as the rating prompt sees it: records each question.
class QuestionRecorder : public Engine::Component, public Zentrova::Torvella::RateUs::IRateQuestion {
public:
    struct Question {
        std::string title, message;
        std::vector<std::string> answers;
    };
    std::vector<Question> asked;
    void Ask(const std::string& title, const std::string& message, const std::vector<std::string>& answers,
             std::function<void(const std::string&)>) override {
        asked.push_back({title, message, answers});
    }

protected:
    void Awake() override { Engine::Provide<Zentrova::Torvella::RateUs::IRateQuestion>(*this, this); }
};

TEST(BootE2ETest, EachFinishedEndlessRunCountsOnceTowardsTheRatingQuestion) {
    GameHarness::Setup setup;
    setup.autoplayRuns = 3;
    setup.content = [](Engine::MemoryContentSource& content) {
        content.Put("rating.json", R"({"MinimumRuns": 2, "IntervalRuns": 4, "storeUrl": ""})");
    };
    QuestionRecorder* question = nullptr;
    GameHarness game(setup, [&](Engine::Scene& scene) {
        question = scene.CreateObject("Dialog")->AddComponent<QuestionRecorder>();
    });
    Engine::Settings& store = game.storage().Settings();
    // Three runs, each through its end-of-run screens to the main menu.
    auto counted = [&] { return store.GetInt("rateUsRequestCount", 99) == 3; };
    ASSERT_TRUE(game.RunUntil(
        [&] {
            if (game.quitRequested && GameplayLinks::screens) GameplayLinks::screens->ContinueFromEndScreen();
            return counted();
        },
        60 * 60 * 10));
    ASSERT_EQ(question->asked.size(), 1u);  // after the second run
    EXPECT_EQ(question->asked[0].title, "Rate us");
    EXPECT_EQ(question->asked[0].answers, (std::vector<std::string>{"Yes", "No", "Later"}));
    game.Frame(60 * 3);
    EXPECT_TRUE(counted());  // and nothing counted twice
}

// A run as a player plays it from the main menu: no taps, so the first block knocks the
// figure off; through a new-best screen if there is one, back to the main menu.
bool PlayShortRun(GameHarness& game) {
    GameManager* gm = GameManager::instance;
    if (!game.StartRunFromMenu()) return false;
    if (!game.RunUntil([&] { return !gm->gameStarted; }, 60 * 30)) return false;
    if (!game.RunUntil([&] { return gm->phase() == GameManager::Phase::Idle; }, 60 * 10)) return false;
    game.Frame(2);
    if (auto* best = game.game().menus().highScore; best && best->IsOpen() && !game.TapElement("Continue"))
        return false;
    return game.RunUntil([&] { return MainMenuOpen(); }, 60 * 5);
}

TEST(BootE2ETest, TheRatingQuestionIsTheGamesDialogAnsweredByTaps) {
    GameHarness::Setup setup;
    setup.content = [](Engine::MemoryContentSource& content) {
        content.Put("rating.json", R"({"MinimumRuns": 1, "IntervalRuns": 1, "storeUrl": "https://example.com/store",
                                      "localization": "localization/rating.json"})");
    };
    GameHarness game(setup);
    using Zentrova::Framework::Menu::MenuDialog;
    Engine::Settings& store = game.storage().Settings();
    auto answer = [&](const char* button) {
        MenuDialog* dialog = MenuDialog::instance;
        if (!game.RunUntil([&] { return dialog && dialog->IsOpen(); }, 60 * 3)) return false;
        EXPECT_EQ(dialog->title.Get()->text(), "Rate us");
        EXPECT_EQ(dialog->answers(), (std::vector<std::string>{"Yes", "No", "Later"}));
        if (!game.TapElement(button)) return false;
        return game.RunUntil([&] { return !dialog->IsShown(); }, 60 * 3);
    };

    ASSERT_TRUE(PlayShortRun(game));
    ASSERT_TRUE(answer("DialogAnswer3"));  // Later: asked again after the next run
    EXPECT_EQ(store.GetInt("rateUsEnabled", -1), 1);
    EXPECT_TRUE(game.platform().OpenedUrls().empty());

    game.Frame(30);  // the start control's double-tap guard lets go
    ASSERT_TRUE(PlayShortRun(game));
    ASSERT_TRUE(answer("DialogAnswer1"));  // Yes: the store page, and never again
    EXPECT_EQ(store.GetInt("rateUsEnabled", -1), 0);
    EXPECT_EQ(game.platform().OpenedUrls(), (std::vector<std::string>{"https://example.com/store"}));

    game.Frame(30);
    ASSERT_TRUE(PlayShortRun(game));
    game.Frame(60 * 2);
    EXPECT_FALSE(MenuDialog::instance->IsShown());
    EXPECT_TRUE(game.StartRunFromMenu());  // nothing stands in the way of the next run
}

TEST(BootE2ETest, TheBotWavesTheRatingQuestionAwayAndPlaysOn) {
    GameHarness::Setup setup;
    setup.autoplayRuns = 4;
    setup.content = [](Engine::MemoryContentSource& content) {
        content.Put("rating.json", R"({"MinimumRuns": 1, "IntervalRuns": 1, "storeUrl": ""})");
    };
    GameHarness game(setup);
    ASSERT_TRUE(game.RunUntil([&] { return game.quitRequested; }, 60 * 60 * 10));
    // Asked after every counted run and answered "Later" each time, so all four runs were
    // played; the last one counts only when its end reached the menu before the bot quit.
    const int asked = game.scene().FindComponent<Zentrova::Torvella::RateUs::RateUs>()->questionsPrepared();
    EXPECT_TRUE(asked == 3 || asked == 4) << asked;
    EXPECT_EQ(game.storage().Settings().GetInt("rateUsEnabled", -1), 1);
}

TEST(BootE2ETest, SettingsLinksAndTheStorePageOpenThroughThePlatform) {
    GameHarness::Setup setup;
    setup.content = [](Engine::MemoryContentSource& content) {
        content.Put("rating.json", R"({"MinimumRuns": 3, "IntervalRuns": 5, "storeUrl": "https://example.com/store"})");
    };
    GameHarness game(setup);
    game.Frame(2);
    auto* settings = game.scene().FindComponent<Zentrova::Framework::Menu::MenuSettings>();
    ASSERT_NE(settings, nullptr);
    settings->RateUs();
    settings->LikeUs();
    game.Frame(30);
    EXPECT_EQ(game.platform().OpenedUrls(),
              (std::vector<std::string>{"https://example.com/store", settings->FacebookPage, settings->FacebookURL}));

    GameHarness plain;  // no store page configured: a log line, nothing opens
    Engine::LogCapture log;
    plain.Frame(2);
    plain.scene().FindComponent<Zentrova::Framework::Menu::MenuSettings>()->RateUs();
    EXPECT_TRUE(log.Contains("no store page is configured"));
    EXPECT_TRUE(plain.platform().OpenedUrls().empty());
}

TEST(BootE2ETest, TheShippedGameFeedsNoFakeScoresAndMarksTheLeaderboardsFirstStart) {
    GameHarness game;
    auto* events = game.scene().CreateObject("Events")->AddComponent<EventLog>();
    events->Listen({std::string(Events::EventNames::UpdateScore), std::string(Events::EventNames::Challenge)});
    game.Frame(60 * 3);
    EXPECT_TRUE(events->entries.empty());
    auto* stats = Zentrova::Framework::Stats::StatManager::Instance();
    EXPECT_EQ(stats->GetStatFromName("TopScore")->GetStatValue().GetInt(), 0);
    EXPECT_EQ(game.storage().Settings().GetInt("Quillo18LeaderboardFirstStartup", 1), 0);
    auto* boards = Zentrova::Module::Leaderboard::Leaderboards::Instance();
    ASSERT_EQ(boards->leaderboards.size(), 3u);
    EXPECT_FALSE(boards->leaderboards[0].subscribed());  // until the view is first asked for
}

}  // namespace
}  // namespace TorvellaTest
