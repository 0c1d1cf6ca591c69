/*
 * Tests a countdown that its owner must drive. UpdateTimer takes off the current scene's frame
 * time, scaled or real, while UpdateTicks follows the scene's wall clock. Listeners run once, when
 * the remaining time falls below zero and not at zero itself. A timer can also be given a bus
 * event name, under which it answers lookups with a pointer to itself for as long as it lives.
 */
#include "framework/utility/Timer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "framework/events/GameEventManager.h"

namespace {

using Zentrova::Framework::Utility::TimeUtils::Timer;
using namespace std::chrono_literals;

struct Clocked {
    Engine::Scene scene;
    Engine::Scene::CurrentScope context{scene};
    int completed = 0;

    // Frames of `dt` real seconds, each followed by the owner's UpdateTimer.
    void Run(Timer& timer, int frames, double dt, bool ignoreTimeScale = false) {
        for (int i = 0; i < frames; ++i) {
            scene.Frame(dt);
            timer.UpdateTimer(ignoreTimeScale);
        }
    }
};

TEST(Timer, CountsDownGameTimeAndCompletesOnceJustPastItsSpan) {
    struct Case {
        const char* what;
        float timeScale;
        bool ignoreTimeScale;
        int framesBefore;  // frames of 0.5 s real time that leave it at or above 0
    };
    for (const Case c : {Case{"game time", 1.0f, false, 4}, Case{"double speed", 2.0f, false, 2},
                         Case{"real time at double speed", 2.0f, true, 4}}) {
        SCOPED_TRACE(c.what);
        Clocked w;
        // Keeps the cap on a frame's time well above the 1 s that a 0.5 s frame lasts at double
        // speed.
        w.scene.time().SetMaximumDeltaTime(5.0f);
        w.scene.time().SetTimeScale(c.timeScale);
        Timer timer(2s);
        timer.AddListener([&] { ++w.completed; });
        w.Run(timer, c.framesBefore, 0.5, c.ignoreTimeScale);
        EXPECT_EQ(w.completed, 0);
        // Steps of 0.5 and 1 are exact in binary, so four frames of 0.5 s leave exactly 0;
        // completion waits for the next frame.
        EXPECT_EQ(timer.CurrentTotalSeconds(), 0.0f);
        w.Run(timer, 1, 0.5, c.ignoreTimeScale);
        EXPECT_EQ(w.completed, 1);
        EXPECT_LT(timer.CurrentTotalSeconds(), 0.0f);
        w.Run(timer, 10, 0.5, c.ignoreTimeScale);
        EXPECT_EQ(w.completed, 1);
    }
}

TEST(Timer, NeverRunsWhileTimeIsStoppedAndKeepsTimeAt60Fps) {
    Clocked w;
    Timer stopped(2s);
    stopped.AddListener([&] { ++w.completed; });
    w.scene.time().SetTimeScale(0.0f);
    // Ignoring the time scale does not help at scale 0: ten seconds of frames leave the full 2 s.
    w.Run(stopped, 600, 1.0 / 60.0, true);
    EXPECT_EQ(w.completed, 0);
    EXPECT_EQ(stopped.CurrentTotalSeconds(), 2.0f);

    // Frames of 1/60 s must not count as 17 ms each: 119 frames are still short of 2 s.
    w.scene.time().SetTimeScale(1.0f);
    Timer timer(2s);
    timer.AddListener([&] { ++w.completed; });
    // 119 frames are 1.983 s. Counted as 17 ms each, 118 frames would already make 2.006 s and
    // complete the timer early.
    w.Run(timer, 119, 1.0 / 60.0);
    EXPECT_EQ(w.completed, 0);
    w.Run(timer, 1, 1.0 / 60.0);
    EXPECT_EQ(w.completed, 1);
}

TEST(Timer, ListenersAddedAfterExpiryRunAtOnceAndRemovedOnesNever) {
    Clocked w;
    Timer timer(100ms);
    int removed = 0;
    const int id = timer.AddListener([&] { ++removed; });
    timer.RemoveListener(id);
    w.Run(timer, 10, 0.05);
    EXPECT_EQ(removed, 0);
    ASSERT_TRUE(timer.Expired());
    int late = 0;
    // AddListener runs this one before it returns, and later updates do not run it again.
    timer.AddListener([&] { ++late; });
    EXPECT_EQ(late, 1);
    w.Run(timer, 5, 0.05);
    EXPECT_EQ(late, 1);
}

TEST(Timer, ReadsWholeHoursInTotalAndContinuesFromAnEarlierDate) {
    Timer long_(26h + 5min + 3s);
    EXPECT_EQ(long_.Hours(), 26);
    EXPECT_EQ(long_.Minutes(), 5);
    EXPECT_EQ(long_.Seconds(), 3);
    // 26 * 3600 + 5 * 60 + 3 = 93903 s; the hours above are not cut at 24 either.
    EXPECT_FLOAT_EQ(long_.TotalTimeSpan(), 26 * 3600 + 5 * 60 + 3);

    Clocked w;
    const auto start = std::chrono::system_clock::from_time_t(1'700'000'000);
    w.scene.time().SetFixedStart(start);
    // Started 30 s before the scene's clock, so 120 - 30 = 90 s remain.
    Timer continued(120s, start - 30s, "");
    EXPECT_NEAR(continued.CurrentTotalSeconds(), 90.0f, 1e-3f);

    // The wall clock: this scene's clock moves with the frames' real time.
    Timer wall(1s);
    wall.AddListener([&] { ++w.completed; });
    for (int i = 0; i < 4; ++i) {
        w.scene.Frame(0.25);
        wall.UpdateTicks();
    }
    EXPECT_EQ(w.completed, 0);
    // Four quarters are exactly 1 s, which leaves 0 and does not complete; the fifth goes past it.
    w.scene.Frame(0.25);
    wall.UpdateTicks();
    EXPECT_EQ(w.completed, 1);
}

TEST(Timer, AnswersLookupsOnTheBusUntilItIsGone) {
    using Zentrova::Framework::Events::GameEventArgs;
    using Zentrova::Framework::Events::GameEventManager;
    using Zentrova::Framework::Events::Handler;
    auto& bus = GameEventManager::Instance();
    struct Listener {
        std::vector<const Timer*> replies;
    } listener;
    const Handler reply = Handler::Named(&listener, "reply", [&](const void*, const GameEventArgs& args) {
        listener.replies.push_back(args.GetObject<const Timer>(0));
    });
    bus.Subscribe("TimerTest.Reply", reply);
    {
        Timer timer(5s, "TimerTest.Find");
        bus.Notify("TimerTest.Find", {"TimerTest.Reply"});
        ASSERT_EQ(listener.replies.size(), 1u);
        EXPECT_EQ(listener.replies[0], &timer);
        bus.Notify("TimerTest.Find", {5});  // no reply name: ignored
        EXPECT_EQ(listener.replies.size(), 1u);
    }
    bus.Notify("TimerTest.Find", {"TimerTest.Reply"});  // the timer unsubscribed when it went
    EXPECT_EQ(listener.replies.size(), 1u);
    // The bus outlives this test and the handler refers to a local, so it must come off here.
    bus.Unsubscribe("TimerTest.Reply", reply);
}

}  // namespace
