#include <gtest/gtest.h>

#include "ChallengeTestSupport.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedText.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/events/EventNames.h"
#include "modules/challenge/CallBackReplace.h"
#include "modules/challenge/ChallengeEndGameEventManager.h"
#include "modules/challenge/ChallengeProgress.h"
#include "modules/challenge/ChallengeView.h"
#include "modules/challenge/InGameChallengePopup.h"
#include "modules/challenge/MainMenuChallengeItem.h"
#include "modules/challenge/MenuChallengeBar.h"

namespace ChallengeTest {
namespace {

using Zentrova::Framework::Events::EventNames;

// A view that writes down what the controller tells it.
class RecordingView : public Ch::ChallengeView {
public:
    std::vector<std::string> calls;
    void ToggleEnabled(bool v) override { calls.push_back(std::string("enabled:") + (v ? "1" : "0")); }
    void ToggleSkipButton(bool v) override { calls.push_back(std::string("skip:") + (v ? "1" : "0")); }
    void SetProgress(int p, int t, bool instant) override {
        calls.push_back("progress:" + std::to_string(p) + "/" + std::to_string(t) + (instant ? "!" : ""));
    }
    void SetChallenge(const std::string& text, int number) override {
        calls.push_back("challenge:" + std::to_string(number) + " " + text);
    }
    void ShowInGameChallengeComplete() override { calls.push_back("in-game"); }
    void ShowChallengeComplete() override { calls.push_back("complete"); }
    void ShowAllChallengesComplete() override { calls.push_back("all"); }
};

TEST(ChallengeViewsTest, ViewsHearTheChainAndTheirOwnEvents) {
    Entry open;
    open.rows = {glm::vec3(4, 0, 0)};
    auto settings = MakeSettings({open, open, open});
    settings->MinimumChallengeNumber = 0;
    settings->OtherChallengeTries = 1;
    ChallengeWorld world;
    RecordingView* view = nullptr;
    world.Launch(settings, [&](Engine::Scene& scene) {
        view = scene.CreateObject("Bar")->AddComponent<RecordingView>();
        view->skipButtonToggleEvent = "BarSkip";
        view->viewEnabledToggleEvent = "BarShown";
    });
    EXPECT_EQ(view->calls, (std::vector<std::string>{"challenge:1 Do 4 (0, 0)", "progress:0/4!", "skip:0"}));
    view->calls.clear();
    world.Run({1});  // a failed run: the skip is offered after one
    world.Notify("BarShown", {false});
    world.Run({4});
    EXPECT_EQ(view->calls, (std::vector<std::string>{"progress:1/4", "progress:1/4", "skip:1", "enabled:0", "in-game",
                                                     "progress:5/4", "complete", "challenge:2 Do 4 (0, 0)",
                                                     "progress:0/4!", "skip:0"}));
}

// Without views the chain tells the log.
TEST(ChallengeViewsTest, WithoutViewsTheLogHearsTheChain) {
    Engine::LogCapture log;
    ChallengeWorld world;
    world.Launch(MakeSettings({Entry{}}));
    world.Run({5});
    for (const char* line :
         {"Challenge 1 : Do 5 (0, 0)", "Progress: 0 out of 5", "Challenge Complete (In-Game)",
          "challengecomppete ChallengeManager", "Challenge Complete (End Run)", "All Challenges Complete"})
        EXPECT_TRUE(log.Contains(line)) << line;
}

// The end screen's link shows the screen only after a run that completed a challenge
// (not after a preset level) and passes the chain on when it closes, once.
TEST(ChallengeViewsTest, TheEndScreenLinkHoldsTheChainOnlyWhileItShows) {
    ChallengeWorld world;
    Ch::ChallengeEndGameEventManager* link = nullptr;
    Engine::GameObject* screen = nullptr;
    world.Launch(MakeSettings({Entry{}, Entry{}}), [&](Engine::Scene& scene) {
        screen = scene.CreateObject("EndScreen");
        screen->SetActive(false);
        link = scene.CreateObject("Link")->AddComponent<Ch::ChallengeEndGameEventManager>();
        link->endScreen = screen;
    });
    auto* next = world.scene().CreateObject("Next")->AddComponent<TorvellaTest::EventLog>();
    int passedOn = 0;
    auto& bus = Events::GameEventManager::Instance();
    bus.SubscribeWithPriority(
        EventNames::OnGameEnd,
        Events::Handler::Named(next, "next", [&](const void*, const Events::GameEventArgs&) { ++passedOn; }), 2);
    auto endOfRun = [&] { bus.NotifyWithPriority(EventNames::OnGameEnd, {1}, true); };

    endOfRun();
    EXPECT_EQ(passedOn, 1);
    EXPECT_FALSE(screen->activeSelf());

    world.Run({5});
    ASSERT_TRUE(link->OpenPrompt);
    world.game->preset = true;
    endOfRun();
    EXPECT_EQ(passedOn, 2);
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_TRUE(link->OpenPrompt);  // kept for the next endless run

    world.game->preset = false;
    endOfRun();
    EXPECT_TRUE(screen->activeSelf());
    EXPECT_EQ(passedOn, 2);
    world.Notify(EventNames::challengeCompletedAnimationFinish);
    EXPECT_FALSE(screen->activeSelf());
    EXPECT_EQ(passedOn, 3);
    world.Notify(EventNames::challengeCompletedAnimationFinish);
    EXPECT_EQ(passedOn, 3);
}

// Switched off for the cohort, the module takes itself out of the scene.
TEST(ChallengeViewsTest, WithChallengesOffNothingRuns) {
    ChallengeWorld world;
    Ch::ChallengeEndGameEventManager* link = nullptr;
    world.Launch(MakeSettings({Entry{}}), [&](Engine::Scene& scene) {
        scene.FindComponent<FakeGame>()->enabled = false;
        link = scene.CreateObject("Link")->AddComponent<Ch::ChallengeEndGameEventManager>();
    });
    world.Frame();
    EXPECT_EQ(Engine::FindService<Ch::ChallengeManager>(), nullptr);
    EXPECT_EQ(world.scene().FindComponent<Ch::ChallengeEndGameEventManager>(), nullptr);
    EXPECT_EQ(Events::GameEventManager::Instance().GetEvent(kObjective), nullptr);
}

// The in-run banner shows (with its sound and buzz) when the target is reached during a
// run, not outside one, and goes again.
TEST(ChallengeViewsTest, TheInRunPopupShowsOnlyDuringARun) {
    ChallengeWorld world;
    Ch::InGameChallengePopup* popup = nullptr;
    Engine::GameObject* banner = nullptr;
    world.Launch(MakeSettings({Entry{}, Entry{}}), [&](Engine::Scene& scene) {
        popup = scene.CreateObject("Popup")->AddComponent<Ch::InGameChallengePopup>();
        banner = scene.CreateObject("Banner", &popup->transform());
        banner->SetActive(false);
        popup->disableAfterTime = 0.5f;
    });
    TorvellaTest::SoundLog sounds;
    TorvellaTest::HapticsLog haptics;
    world.Notify(kObjective, {5});  // reached between runs
    EXPECT_FALSE(banner->activeSelf());
    EXPECT_TRUE(sounds.played.empty());
    world.Notify(kCheck);

    world.game->running = true;
    world.Notify(kObjective, {5});
    EXPECT_TRUE(banner->activeSelf());
    EXPECT_EQ(sounds.played, std::vector<std::string>{"ChallengeCompletedTop"});
    EXPECT_EQ(haptics.requested, std::vector<std::string>{"Success"});
    world.Notify(kObjective, {5});  // reached already: once
    EXPECT_EQ(sounds.played.size(), 1u);
    popup->DelaySecond();  // no move-out animation: it stays until the view is switched off
    popup->ToggleEnabled(false);
    EXPECT_TRUE(popup->gameObject().activeSelf());
    world.Frame();
    EXPECT_FALSE(popup->gameObject().activeSelf());
}

// A translation's parameters are filled by the callbacks: the current X as an integer,
// the X of the challenge before it, and the numbers done and next.
TEST(ChallengeViewsTest, TranslationsTakeTheChallengesNumbers) {
    Engine::Localization::Main().SetText("T_PARAMS", "English", "[x] after [px], #[done] then #[next]");
    Entry e;
    e.rows = {glm::vec3(7.9f, 0, 0)};
    Entry f;
    f.rows = {glm::vec3(12, 0, 0)};
    ChallengeWorld world;
    world.Launch(MakeSettings({e, f}));
    world.Run({8});
    auto* label = world.scene().CreateObject("Label");
    label->AddComponent<Engine::RectTransform>();
    auto* text = label->AddComponent<Engine::Text>();
    auto* localized = label->AddComponent<Engine::LocalizedText>();
    auto* replace = label->AddComponent<Ch::CallBackReplace>();
    replace->callbackList = {{"[x]", std::make_shared<Ch::LocalizationChallengeX>()},
                             {"[px]", std::make_shared<Ch::LocalizationPreviousChallengeX>()},
                             {"[done]", std::make_shared<Ch::LocalizationCompletedChallenge>()},
                             {"[next]", std::make_shared<Ch::LocalizationNewChallenge>()}};
    localized->SetTerm("T_PARAMS");
    EXPECT_EQ(text->text(), "12 after 7, #1 then #2");
    EXPECT_EQ(Ch::LocalizationCallbackBase().GetReplacedStat(), "REPLACED STAT");
    Engine::Localization::Main().RemoveTerm("T_PARAMS");
}

// The progress screen's entry counts the challenges done out of the chain, and stays off
// the screen when challenges are off or the settings leave it out.
TEST(ChallengeViewsTest, TheProgressEntryCountsTheChain) {
    struct Case {
        bool challengesOn, included;
    } cases[] = {{true, true}, {true, false}, {false, true}};
    for (const Case& k : cases) {
        auto settings = MakeSettings({Entry{}, Entry{}, Entry{}});
        settings->IncludeInProgress = k.included;
        settings->ProgressSortPriority = 3;
        ChallengeWorld world;
        Ch::ChallengeProgress* progress = nullptr;
        world.Launch(settings, [&](Engine::Scene& scene) {
            scene.FindComponent<FakeGame>()->enabled = k.challengesOn;
            progress = scene.CreateObject("Progress")->AddComponent<Ch::ChallengeProgress>();
        });
        EXPECT_EQ(progress->Enabled, k.challengesOn && k.included) << k.challengesOn << k.included;
        if (!k.challengesOn) continue;
        EXPECT_EQ(progress->SortPriority, 3);
        world.Run({5});
        EXPECT_EQ(progress->GetProgress().Divident, 1);
        EXPECT_EQ(progress->GetProgress().Divisor, 3);
        EXPECT_EQ(progress->GetName(), "Challenge");
    }
}

// A menu item of the chain shows exactly when challenges are on (or, inverted, exactly
// when they are off), on its first frame and each time it is shown again.
TEST(ChallengeViewsTest, MenuItemsFollowWhetherChallengesAreOn) {
    struct Case {
        bool challengesOn, showWhenOn, shown;
    } cases[] = {{true, true, true}, {true, false, false}, {false, true, false}, {false, false, true}};
    for (const Case& k : cases) {
        ChallengeWorld world;
        Engine::GameObject* item = nullptr;
        world.Launch(MakeSettings({Entry{}}), [&](Engine::Scene& scene) {
            scene.FindComponent<FakeGame>()->enabled = k.challengesOn;
            item = scene.CreateObject("Item");
            item->AddComponent<Ch::MainMenuChallengeItem>()->enableIfChallengesEnabled = k.showWhenOn;
        });
        const std::string where = std::to_string(k.challengesOn) + std::to_string(k.showWhenOn);
        EXPECT_EQ(item->activeSelf(), k.shown) << where;
        item->SetActive(true);  // the menu shows it again
        world.Frame();
        EXPECT_EQ(item->activeSelf(), k.shown) << where;
    }
}

// A menu bar as the game lays it out: both layouts with their number and description,
// the progress slider with its fill and text, the skip button and a finished sign.
struct BarParts {
    Ch::MenuChallengeBar* bar = nullptr;
    Engine::GameObject* small = nullptr;
    Engine::GameObject* large = nullptr;
    Engine::Slider* slider = nullptr;
    Engine::Text* progress = nullptr;
    Engine::Text* number = nullptr;
    Engine::Text* description = nullptr;
    Engine::Button* skip = nullptr;
    Engine::GameObject* finished = nullptr;

    explicit BarParts(Engine::Scene& scene) {
        auto* root = scene.CreateObject("Bar");
        root->AddComponent<Engine::RectTransform>();
        bar = root->AddComponent<Ch::MenuChallengeBar>();
        auto node = [&](const char* name, Engine::GameObject* parent) {
            auto* o = scene.CreateObject(name, &parent->transform());
            o->AddComponent<Engine::RectTransform>();
            return o;
        };
        auto label = [&](const char* name, Engine::GameObject* parent) {
            auto* o = node(name, parent);
            auto* text = o->AddComponent<Engine::Text>();
            o->AddComponent<Engine::LocalizedText>();
            return text;
        };
        large = node("Large", root);
        small = node("Small", root);
        bar->largeBar = large->GetComponent<Engine::RectTransform>();
        bar->smallBar = small->GetComponent<Engine::RectTransform>();
        number = label("Number", large);
        description = label("Description", large);
        bar->challengeNumberText = number->gameObject().GetComponent<Engine::LocalizedText>();
        bar->challengeDescriptionText = description->gameObject().GetComponent<Engine::LocalizedText>();
        bar->smallChallengeNumberText = label("SmallNumber", small)->gameObject().GetComponent<Engine::LocalizedText>();
        auto* track = node("Track", root);
        slider = track->AddComponent<Engine::Slider>();
        slider->SetInteractable(false);
        auto* fill = node("Fill", track);
        slider->SetFillRect(fill->GetComponent<Engine::RectTransform>());
        bar->progressBar = slider;
        bar->progressFill = fill->AddComponent<Engine::Image>();
        progress = node("Progress", root)->AddComponent<Engine::Text>();
        bar->challengeProgressText = progress;
        skip = node("Skip", root)->AddComponent<Engine::Button>();
        skip->gameObject().SetActive(false);
        bar->skipButton = skip;
        finished = node("Finished", root);
        finished->SetActive(false);
        bar->enableOnAllChallengesComplete = {finished};
        bar->disableOnAllChallengesComplete = {large, small};
        bar->skipButtonToggleEvent = "BarSkip";
        bar->progressBarDelay = 0.0f;
        bar->progressBarSpeed = 20.0f;
    }
};

// The bar moves to the progress and tells it as "done/target"; a run that loses what it
// counted drains the bar from the lost amount to nothing.
TEST(ChallengeViewsTest, TheMenuBarFollowsProgressAndDrainsWhatARunLost) {
    Entry oneRun;
    oneRun.rows = {glm::vec3(50, 0, 0)};
    oneRun.inOneRun = true;
    ChallengeWorld world;
    BarParts* parts = nullptr;
    std::unique_ptr<BarParts> owned;
    world.Launch(MakeSettings({oneRun, Entry{}}), [&](Engine::Scene& scene) {
        owned = std::make_unique<BarParts>(scene);
        parts = owned.get();
    });
    EXPECT_EQ(parts->slider->maxValue(), 50.0f);
    EXPECT_EQ(parts->progress->text(), "0/50");
    world.Notify(kObjective, {30});
    world.Frame(60);
    EXPECT_EQ(parts->slider->value(), 30.0f);
    EXPECT_EQ(parts->progress->text(), "30/50");
    world.Notify(kCheck);  // the run ends short of 50: its 30 are lost
    EXPECT_EQ(parts->slider->value(), 30.0f);
    EXPECT_EQ(parts->bar->progressValue, 0);
    world.Frame(2);
    EXPECT_LT(parts->slider->value(), 30.0f);
    EXPECT_GT(parts->slider->value(), 0.0f);
    world.Frame(60);
    EXPECT_EQ(parts->slider->value(), 0.0f);
    EXPECT_EQ(parts->progress->text(), "0/50");
}

// Progress made while the bar is hidden plays the rising sound once, when the bar is
// shown and moves; the text turns to the second colour above half, the theme's accent
// below it.
TEST(ChallengeViewsTest, AHiddenBarSoundsItsRiseOnceWhenShown) {
    ChallengeWorld world;
    std::unique_ptr<BarParts> parts;
    world.Launch(MakeSettings({Entry{}}), [&](Engine::Scene& scene) { parts = std::make_unique<BarParts>(scene); });
    world.game->accent = glm::vec4(1, 0, 0, 1);
    parts->bar->progressTextColor2 = glm::vec4(0, 0, 1, 1);
    world.Frame();
    EXPECT_EQ(parts->progress->color(), glm::vec4(1, 0, 0, 1));
    TorvellaTest::SoundLog sounds;
    parts->bar->gameObject().SetActive(false);
    world.Notify(kObjective, {4});
    world.Frame(30);
    EXPECT_TRUE(sounds.played.empty());
    EXPECT_EQ(parts->slider->value(), 0.0f);
    parts->bar->gameObject().SetActive(true);
    world.Frame(60);
    EXPECT_EQ(sounds.played, std::vector<std::string>{"ChallengeBarIncrease"});
    EXPECT_EQ(parts->slider->value(), 4.0f);
    EXPECT_EQ(parts->progress->color(), glm::vec4(0, 0, 1, 1));
}

// The bar names the current challenge in its own words and language; the skip button
// shows while a skip is offered and, pressed, puts the question; once the chain is
// exhausted the bar shows its finished state.
TEST(ChallengeViewsTest, TheMenuBarNamesTheChallengeOffersTheSkipAndShowsTheEnd) {
    auto& words = Engine::Localization::Main();
    words.SetText("T_BAR_A", "English", "Reach {X}");
    words.SetText("T_BAR_B", "English", "Gather {X}");
    words.SetText("challengenr", "English", "Challenge {N}");
    Entry a, b;
    a.term = "T_BAR_A";
    b.term = "T_BAR_B";
    b.rows = {glm::vec3(6, 0, 0)};
    auto settings = MakeSettings({a, b});
    settings->MinimumChallengeNumber = 0;
    settings->OtherChallengeTries = 1;
    ChallengeWorld world;
    std::unique_ptr<BarParts> parts;
    world.Launch(settings, [&](Engine::Scene& scene) { parts = std::make_unique<BarParts>(scene); });
    EXPECT_EQ(parts->number->text(), "Challenge 1");  // told at launch, before any run
    EXPECT_EQ(parts->description->text(), "Do 5 (0, 0)");
    world.manager->useLocalization = true;
    std::string asked;
    world.controller().skipPrompt = [&](const std::string& title, const std::string& message, auto answer) {
        asked = title + ": " + message;
        answer("Buy");
    };
    world.Run({5});
    EXPECT_EQ(parts->number->text(), "Challenge 2");
    EXPECT_EQ(parts->description->text(), "Gather 6");
    EXPECT_FALSE(parts->skip->gameObject().activeSelf());
    world.Run({1});
    ASSERT_TRUE(parts->skip->gameObject().activeSelf());
    world.SetCoins(60);
    parts->bar->OnSkipPressed();
    EXPECT_EQ(asked, "Skip Challenge 2: 50 coins");
    EXPECT_EQ(world.Coins(), 10);
    EXPECT_FALSE(parts->skip->gameObject().activeSelf());
    EXPECT_TRUE(parts->finished->activeSelf());
    EXPECT_FALSE(parts->large->activeSelf());
    EXPECT_FALSE(parts->small->activeSelf());
    words.RemoveTerm("T_BAR_A");
    words.RemoveTerm("T_BAR_B");
    words.RemoveTerm("challengenr");
}

// The bar follows the menu: shown when it opens, gone once its tweens played back after
// it closed; the player's layout switch shows one layout and is passed on to be stored.
TEST(ChallengeViewsTest, TheMenuBarFollowsTheMenuAndItsLayout) {
    ChallengeWorld world;
    std::unique_ptr<BarParts> parts;
    world.Launch(MakeSettings({Entry{}}), [&](Engine::Scene& scene) { parts = std::make_unique<BarParts>(scene); });
    EXPECT_TRUE(parts->large->activeSelf());
    EXPECT_FALSE(parts->small->activeSelf());
    std::vector<bool> stored;
    parts->bar->onLayoutChanged = [&](bool large) { stored.push_back(large); };
    parts->bar->SetLargeBar(false);
    parts->bar->SetLargeBar(false);
    EXPECT_FALSE(parts->large->activeSelf());
    EXPECT_TRUE(parts->small->activeSelf());
    EXPECT_EQ(stored, std::vector<bool>{false});

    world.Notify(EventNames::OnMenuClosed, {0});
    world.Frame();
    EXPECT_FALSE(parts->bar->gameObject().activeSelf());
    world.Notify(EventNames::OnMenuOpened, {0});
    EXPECT_TRUE(parts->bar->gameObject().activeSelf());
    EXPECT_TRUE(parts->small->activeSelf());
}

}  // namespace
}  // namespace ChallengeTest
