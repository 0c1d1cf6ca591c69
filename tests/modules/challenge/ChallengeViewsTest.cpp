#include <gtest/gtest.h>

#include "ChallengeTestSupport.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedText.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/events/EventNames.h"
#include "modules/challenge/CallBackReplace.h"
#include "modules/challenge/ChallengeEndGameEventManager.h"
#include "modules/challenge/ChallengeProgress.h"
#include "modules/challenge/ChallengeView.h"
#include "modules/challenge/InGameChallengePopup.h"
#include "modules/challenge/MainMenuChallengeItem.h"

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

}  // namespace
}  // namespace ChallengeTest
