#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/platform/Lifecycle.h"
#include "engine/ui/Text.h"
#include "framework/events/GameEventManager.h"
#include "framework/stats/Stat.h"
#include "framework/stats/StatManager.h"
#include "framework/stats/StatValue.h"
#include "host/AdsManagerInfo.h"
#include "modules/revive/ReviveTestSupport.h"

namespace TorvellaTest {
namespace {

using Engine::LifecycleEvent;

constexpr int kFramesPerSecond = 60;

// The offer runs for ReviveTimer (5 s) of real time, whatever the game's time scale, and
// waits while the game is paused or in the background. Frames are 1/60 s of real time.
TEST(ReviveScreen, TheOfferRunsOutAfterItsTimeInRealTimeAndWaitsWhileTheGameIsAway) {
    struct Case {
        const char* name;
        float timeScale;
        LifecycleEvent away, back;  // posted 1 s into the offer, `awayFrames` apart
        int awayFrames;
        int refusedAfterFrames;  // counted from the frame the offer opened
    };
    const std::vector<Case> cases = {
        {"at normal speed", 1.0f, LifecycleEvent::LowMemory, LifecycleEvent::LowMemory, 0, 300},
        {"with game time stopped", 0.0f, LifecycleEvent::LowMemory, LifecycleEvent::LowMemory, 0, 300},
        {"with game time slowed", 0.3f, LifecycleEvent::LowMemory, LifecycleEvent::LowMemory, 0, 300},
        {"with game time fast", 2.5f, LifecycleEvent::LowMemory, LifecycleEvent::LowMemory, 0, 300},
        // Away for 2 s: the frame of return is not counted either (its time is the time away).
        {"with the focus lost for 2 s", 1.0f, LifecycleEvent::FocusLost, LifecycleEvent::FocusGained, 120, 421},
        {"in the background for 2 s", 1.0f, LifecycleEvent::EnteredBackground, LifecycleEvent::EnteredForeground, 120,
         421},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReviveGame r;
        ASSERT_TRUE(r.RunUntilOffer());
        r.game.scene().time().SetTimeScale(c.timeScale);
        int frames = 0;
        while (r.log->Count("OnReviveRefused") == 0 && frames < 1200) {
            if (c.awayFrames > 0 && frames == kFramesPerSecond) r.game.platform().LifecycleEvents().Post(c.away);
            if (c.awayFrames > 0 && frames == kFramesPerSecond + c.awayFrames)
                r.game.platform().LifecycleEvents().Post(c.back);
            r.game.Frame();
            ++frames;
        }
        EXPECT_NEAR(frames, c.refusedAfterFrames, 2);
        r.game.Frame(60);
        EXPECT_EQ(r.log->Count("OnReviveRefused"), 1);
        EXPECT_EQ(r.log->Count("OnReviveAccepted"), 0);
        EXPECT_FALSE(r.OfferOpen());
    }
}

TEST(ReviveScreen, TheVideoButtonIgnoresTapsForItsFirstHalfSecondOfGameTimeAndWhileWaiting) {
    ReviveGame r;
    ASSERT_TRUE(r.RunUntilOffer());
    // At half speed, 0.8 s of real time is 0.4 s of game time: still too early.
    r.game.scene().time().SetTimeScale(0.5f);
    ASSERT_TRUE(r.TapVideo());
    r.game.Frame(40);
    ASSERT_TRUE(r.TapVideo());
    EXPECT_EQ(r.log->Count("OnReviveAdRequestEvent"), 0);
    EXPECT_EQ(r.Sent("6"), 0);
    r.game.Frame(40);  // now past 0.5 s of game time
    ASSERT_TRUE(r.TapVideo());
    EXPECT_EQ(r.log->Count("OnReviveAdRequestEvent"), 1);
    EXPECT_EQ(r.Sent("6"), 1);
    // While the video plays: a second tap asks for nothing, and the countdown stands still.
    const float left = r.Screen()->time;
    r.game.Frame(40);
    ASSERT_TRUE(r.TapVideo());
    r.game.Frame(60 * 8);
    EXPECT_EQ(r.Sent("6"), 1);
    EXPECT_EQ(r.log->Count("OnReviveAdRequestEvent"), 1);
    EXPECT_FLOAT_EQ(r.Screen()->time, left);
    EXPECT_TRUE(r.OfferOpen());
    EXPECT_EQ(r.log->Count("OnReviveRefused"), 0);
    // The game manager learns when the last full-screen ad was asked for.
    EXPECT_GT(r.Manager().lastInterstitialTime, 0.0f);
}

TEST(ReviveScreen, AWatchedVideoRevivesOnceAndShowsTheCountdownForTheResetTime) {
    ReviveGame r;
    ASSERT_TRUE(r.RunUntilOffer());
    ASSERT_TRUE(r.WaitResponsive());
    ASSERT_TRUE(r.TapVideo());
    ASSERT_TRUE(r.game.platform().nullHost().Answer(R"({"cmd":"8","flag":"1"})"));
    r.game.Frame();
    EXPECT_EQ(r.log->Count("OnReviveAccepted"), 1);
    Engine::GameObject* countdown = r.Screen()->countdownAnimation.Get();
    ASSERT_NE(countdown, nullptr);
    EXPECT_TRUE(countdown->activeSelf());
    // The countdown lasts the game manager's reset time, in game time.
    const float reset = r.Manager().reviveResetTime;
    const int frames = static_cast<int>(reset * kFramesPerSecond / r.game.scene().time().timeScale());
    r.game.Frame(frames - 3);
    EXPECT_TRUE(countdown->activeSelf());
    r.game.Frame(6);
    EXPECT_FALSE(countdown->activeSelf());
    // A later success of the bridge, of any kind, grants nothing more.
    ASSERT_TRUE(r.game.platform().nullHost().Answer(R"({"cmd":"8","flag":"1"})"));
    r.game.Frame();
    {
        Engine::Scene::CurrentScope current(r.game.scene());
        if (AdsManagerInfo* bridge = AdsManagerInfo::Instance) bridge->ReceiveVideoReward();
        Zentrova::Framework::Events::GameEventManager::Instance().Notify("OnReviveAdWatched");
    }
    r.game.Frame();
    EXPECT_EQ(r.log->Count("OnReviveAccepted"), 1);
    EXPECT_TRUE(r.Manager().gameStarted);  // the run goes on
}

TEST(ReviveScreen, ARequestWhileTheOfferIsOpenNeitherReopensItNorRestartsTheCountdown) {
    ReviveGame r;
    ASSERT_TRUE(r.RunUntilOffer());
    r.game.Frame(2 * kFramesPerSecond);
    const float left = r.Screen()->time;
    EXPECT_LT(left, 3.1f);
    {
        Engine::Scene::CurrentScope current(r.game.scene());
        Zentrova::Framework::Events::GameEventManager::Instance().Notify("OnReviveRequestEvent");
    }
    r.game.Frame();
    EXPECT_LT(r.Screen()->time, left);
    int frames = 1;
    while (r.log->Count("OnReviveRefused") == 0 && frames < 600) {
        r.game.Frame();
        ++frames;
    }
    EXPECT_NEAR(frames, 3 * kFramesPerSecond, 2);  // the first countdown's end
}

// A video asked for and never answered must not spoil the next offer: it counts down and
// its video button answers again.
TEST(ReviveScreen, AnOfferThatEndedWhileWaitingForAVideoLeavesTheNextOfferWorking) {
    ReviveGame r;
    ASSERT_TRUE(r.RunUntilOffer());
    ASSERT_TRUE(r.WaitResponsive());
    ASSERT_TRUE(r.TapVideo());
    ASSERT_TRUE(r.TapRefuse());  // refusing always ends the offer, video or not
    r.game.Frame();
    EXPECT_EQ(r.log->Count("OnReviveRefused"), 1);
    EXPECT_FALSE(r.Screen()->waitingForAdToFinish);
    ASSERT_TRUE(r.RunUntilIdle());

    ASSERT_TRUE(r.RunUntilOffer());
    const float opened = r.Screen()->time;
    r.game.Frame(kFramesPerSecond);
    EXPECT_LT(r.Screen()->time, opened - 0.9f);  // counting down
    ASSERT_TRUE(r.TapVideo());
    EXPECT_EQ(r.Sent("6"), 2);
    ASSERT_TRUE(r.game.platform().nullHost().Answer(R"({"cmd":"8","flag":"1"})"));
    r.game.Frame();
    EXPECT_EQ(r.log->Count("OnReviveAccepted"), 1);
}

// Paying: with coins on, the price of "Revive" is spent from "TotalCurrency"; an
// offer that cannot be paid stays open; without coins there is no paying at all.
TEST(ReviveScreen, PayingSpendsThePriceOnlyWhenTheCoinsAreThere) {
    struct Case {
        const char* name;
        const char* cohort;
        int balance;  // -1: as the first launch grants
        bool paid;
    };
    const std::vector<Case> cases = {
        {"coins on, enough", "Currency", -1, true},
        {"coins on, exactly the price", "Currency", 40, true},
        {"coins on, too few", "Currency", 39, false},
        {"coins off", "", 500, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness::Setup setup;
        setup.cohort = c.cohort;
        ReviveGame r(setup);
        r.game.Frame(3);
        Zentrova::Framework::Stats::Stat* coins = nullptr;
        {
            Engine::Scene::CurrentScope current(r.game.scene());
            coins = Zentrova::Framework::Stats::StatManager::Instance()->GetStatFromName("TotalCurrency");
        }
        ASSERT_NE(coins, nullptr);
        if (c.balance >= 0) coins->SetStatValue(Zentrova::Framework::Stats::StatValue(c.balance));
        const int before = coins->value.GetInt();
        ASSERT_TRUE(r.RunUntilOffer());
        ASSERT_TRUE(r.WaitResponsive());
        Engine::GameObject* pay = r.Screen()->YesButton.Get();
        ASSERT_NE(pay, nullptr);
        const bool coinsOn = std::string(c.cohort) == "Currency";
        EXPECT_EQ(pay->activeSelf(), coinsOn);
        if (coinsOn) {
            EXPECT_EQ(r.Screen()->YesButtonPrice->text(), "40");
            ASSERT_TRUE(r.TapPay());
        } else {
            r.Screen()->OnClickAcceptRevive();  // even called directly, nothing is paid
        }
        r.game.Frame();
        if (c.paid) {
            EXPECT_EQ(r.log->Names(),
                      (std::vector<std::string>{"OnReviveRequestEvent", "OnPayEvent", "OnReviveAccepted"}));
            ASSERT_EQ(r.log->entries[1].args.size(), 1u);
            EXPECT_EQ(r.log->entries[1].args[0].AsInt(), 40);
            EXPECT_EQ(coins->value.GetInt(), before - 40);
            EXPECT_FALSE(r.OfferOpen());
        } else {
            EXPECT_EQ(r.log->Count("OnPayEvent"), 0);
            EXPECT_EQ(r.log->Count("OnReviveAccepted"), 0);
            EXPECT_EQ(coins->value.GetInt(), before);
            EXPECT_TRUE(r.OfferOpen());  // the video and the refusal still work
            ASSERT_TRUE(r.TapRefuse());
            EXPECT_EQ(r.log->Count("OnReviveRefused"), 1);
        }
    }
}

}  // namespace
}  // namespace TorvellaTest
