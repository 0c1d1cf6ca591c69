/*
 * Checks the coroutines and named delayed calls that components run on the scene's scheduler.
 * StartRoutine runs a routine at once up to its first wait; after that scene.Frame resumes it when
 * the wait is over, so the tests advance time by hand and compare counters written through
 * pointers. Stopping a routine, or disabling or destroying its owner, must keep it from resuming.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace {

// Adds nothing to Component; it is there to own routines and delayed calls.
class Owner : public Engine::Component {};

// The scene must stay declared before owner, whose initializer creates an object in it.
struct Fixture {
    Engine::Scene scene;
    Owner* owner = scene.CreateObject("owner")->AddComponent<Owner>();
    int Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) scene.Frame(dt);
        return n;
    }
};

// The arguments are copied into the coroutine, but what the pointers refer to must live until it
// ends.
Engine::Routine ScaledWait(float seconds, uint64_t* resumedAt, const Engine::Time* t) {
    co_await Engine::WaitSeconds{seconds};
    *resumedAt = t->frameCount();
}

Engine::Routine RealWait(float seconds, uint64_t* resumedAt, const Engine::Time* t) {
    co_await Engine::WaitRealSeconds{seconds};
    *resumedAt = t->frameCount();
}

// One scaled second at half speed is two real seconds, 120 frames of 1/60 s; the unscaled wait
// takes 60. Both start after frame 1, hence the 1 added to each.
TEST(SchedulerTest, ScaledWaitAtHalfSpeedTakes120Frames) {
    Fixture f;
    f.scene.time().SetTimeScale(0.5f);
    f.scene.Frame(1.0 / 60.0);  // frame 1: start from inside a running game
    uint64_t resumed = 0, real = 0;
    (void)f.owner->StartRoutine(ScaledWait(1.0f, &resumed, &f.scene.time()));
    (void)f.owner->StartRoutine(RealWait(1.0f, &real, &f.scene.time()));
    f.Frames(200);
    EXPECT_EQ(resumed, 1u + 120u);
    EXPECT_EQ(real, 1u + 60u);
}

// Counts before it waits, so the counter is already 1 when StartRoutine returns. CountSteps waits
// first and starts from 0.
Engine::Routine CountFrames(int* counter) {
    for (;;) {
        ++*counter;
        co_await Engine::NextFrame{};
    }
}

Engine::Routine CountSteps(int* counter) {
    for (;;) {
        co_await Engine::NextPhysicsStep{};
        ++*counter;
    }
}

TEST(SchedulerTest, NextFrameAndPhysicsStepCounts) {
    Fixture f;
    f.scene.time().SetFixedDeltaTime(0.02f);
    int frames = 0, steps = 0;
    (void)f.owner->StartRoutine(CountFrames(&frames));
    (void)f.owner->StartRoutine(CountSteps(&steps));
    EXPECT_EQ(frames, 1);  // runs synchronously up to its first wait
    f.Frames(10, 0.01);    // 0.1 s at 0.02 s steps: 5 steps
    // One from the start and one for each of the ten frames.
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(steps, 5);
}

Engine::Routine UntilFlag(bool* flag, int* resumed) {
    co_await Engine::WaitUntil{[flag] { return *flag; }};
    ++*resumed;
}

// The flag is set between two frames, so the very next frame has to notice it.
TEST(SchedulerTest, WaitUntilResumesOnTheFrameTheConditionHolds) {
    Fixture f;
    bool flag = false;
    int resumed = 0;
    (void)f.owner->StartRoutine(UntilFlag(&flag, &resumed));
    f.Frames(3);
    EXPECT_EQ(resumed, 0);
    flag = true;
    f.Frames(1);
    EXPECT_EQ(resumed, 1);
}

Engine::Routine EndOfFrameMark(std::vector<std::string>* log) {
    co_await Engine::EndOfFrame{};
    log->push_back("end");
}

class LateLogger : public Engine::Component {
public:
    // Must be set before the first frame, because LateUpdate uses it unchecked.
    std::vector<std::string>* log = nullptr;

protected:
    void LateUpdate() override { log->push_back("late"); }
};

TEST(SchedulerTest, EndOfFrameRunsAfterLateUpdateInTheSameFrame) {
    Fixture f;
    std::vector<std::string> log;
    f.scene.CreateObject("l")->AddComponent<LateLogger>()->log = &log;
    f.scene.Frame(0.001);
    log.clear();
    (void)f.owner->StartRoutine(EndOfFrameMark(&log));
    f.scene.Frame(0.001);
    EXPECT_EQ(log, (std::vector<std::string>{"late", "end"}));
}

// The handle behind self is assigned only after StartRoutine returns, when the first tick has
// already run. Reading it at the third tick, two frames later, is therefore in order; reading it
// at the first would not be.
Engine::Routine SelfStopping(Engine::Component* owner, Engine::RoutineHandle* self, int* ticks) {
    for (;;) {
        ++*ticks;
        if (*ticks == 3) {
            owner->StopRoutine(*self);
            co_await Engine::NextFrame{};  // must never come back from here
            *ticks = 1000;
        }
        co_await Engine::NextFrame{};
    }
}

TEST(SchedulerTest, RoutineStoppingItself) {
    Fixture f;
    int ticks = 0;
    Engine::RoutineHandle h;
    h = f.owner->StartRoutine(SelfStopping(f.owner, &h, &ticks));
    f.Frames(10);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(f.scene.scheduler().IsRunning(h));
}

// Counts the routines whose locals are still alive. The destructor also runs when a suspended
// coroutine is destroyed, which is how the test sees that its frame was freed.
struct Tracker {
    explicit Tracker(int* alive) : alive(alive) { ++*alive; }
    ~Tracker() { --*alive; }
    int* alive;
};

Engine::Routine Child(int* alive) {
    Tracker t(alive);
    co_await Engine::WaitSeconds{100.0f};
}

Engine::Routine Parent(int* alive) {
    Tracker t(alive);
    co_await Child(alive);
}

TEST(SchedulerTest, DestroyingOwnerFreesSuspendedChains) {
    Fixture f;
    int alive = 0;
    (void)f.owner->StartRoutine(Parent(&alive));
    (void)f.owner->StartRoutine(Parent(&alive));
    f.Frames(2);
    // Two parents, each waiting on a child, with one tracker apiece: 2 * 2.
    EXPECT_EQ(alive, 4);
    f.scene.Destroy(&f.owner->gameObject());
    // Destroy takes effect at the end of a frame, so one has to pass before the counts drop.
    f.Frames(1);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(f.scene.scheduler().RoutineCount(), 0u);
}

TEST(SchedulerTest, DisablingOwnerStopsItsRoutines) {
    Fixture f;
    int frames = 0;
    (void)f.owner->StartRoutine(CountFrames(&frames));
    f.Frames(2);
    f.owner->gameObject().SetActive(false);
    f.Frames(3);
    // One at the start and two frames; the three frames while inactive add nothing.
    EXPECT_EQ(frames, 3);
    f.owner->gameObject().SetActive(true);
    // The owner is active again here, so it is the empty routine that yields an invalid handle.
    EXPECT_FALSE(f.owner->StartRoutine(Engine::Routine{}).Valid());
}

Engine::Routine ChildReturnsThenParentContinues(std::vector<int>* out) {
    out->push_back(1);
    // The pointer is passed as a parameter, which is copied into the child's own coroutine frame.
    co_await [](std::vector<int>* o) -> Engine::Routine {
        o->push_back(2);
        co_await Engine::NextFrame{};
        o->push_back(3);
    }(out);
    out->push_back(4);
}

TEST(SchedulerTest, ChildRoutineRunsToCompletionInline) {
    Fixture f;
    std::vector<int> out;
    (void)f.owner->StartRoutine(ChildReturnsThenParentContinues(&out));
    EXPECT_EQ(out, (std::vector<int>{1, 2}));
    f.Frames(1);
    // A single frame gives both 3 and 4: the parent goes on as soon as its child ends, not a frame
    // later.
    EXPECT_EQ(out, (std::vector<int>{1, 2, 3, 4}));
}

// Routines started while a pass runs join the next pass; stopping another
// routine mid-pass skips it.
Engine::Routine Starter(Engine::Component* owner, int* childRuns, Engine::RoutineHandle* victim) {
    // Without this wait the rest would run inside StartRoutine, before the victim exists and
    // outside any pass.
    co_await Engine::NextFrame{};
    owner->StopRoutine(*victim);
    (void)owner->StartRoutine(CountFrames(childRuns));
}

TEST(SchedulerTest, RoutinesAddedAndRemovedDuringAPass) {
    Fixture f;
    int childRuns = 0, victimRuns = 0;
    // Filled only after the starter has been started, which is fine because the starter reads it a
    // frame later. The starter has to be started first to get its turn before the victim.
    Engine::RoutineHandle victim;
    (void)f.owner->StartRoutine(Starter(f.owner, &childRuns, &victim));
    victim = f.owner->StartRoutine(CountFrames(&victimRuns));
    f.Frames(1);
    EXPECT_EQ(victimRuns, 1);  // stopped by the starter before its turn in the pass
    EXPECT_EQ(childRuns, 1);   // its synchronous first run only
    f.Frames(1);
    EXPECT_EQ(childRuns, 2);
}

Engine::Routine Throws() {
    co_await Engine::NextFrame{};
    throw std::runtime_error("boom");
}

// The exception must not come out of scene.Frame; it ends this routine and leaves its text in the
// log.
TEST(SchedulerTest, FailingRoutineIsLoggedAndStopped) {
    Fixture f;
    Engine::LogCapture capture;
    auto h = f.owner->StartRoutine(Throws());
    f.Frames(2);
    EXPECT_FALSE(f.scene.scheduler().IsRunning(h));
    EXPECT_TRUE(capture.Contains("boom"));
}

TEST(InvokeTest, DelayedCallsByNameWithCancelInsideTheCall) {
    Fixture f;
    int a = 0, b = 0, repeats = 0;
    f.owner->Invoke("a", 0.5f, [&] { ++a; });
    f.owner->Invoke("b", 0.5f, [&] {
        ++b;
        // A single call counts as done before its function runs, so the name is already free
        // inside it.
        EXPECT_FALSE(f.owner->IsInvoking("b"));
    });
    // Cancels itself in its third run. The 60 frames below last a second, time for several more
    // runs if the cancel had no effect.
    f.owner->InvokeRepeating("r", 0.1f, 0.1f, [&] {
        if (++repeats == 3) f.owner->CancelInvoke("r");
    });
    EXPECT_TRUE(f.owner->IsInvoking("a"));
    f.owner->CancelInvoke("a");
    EXPECT_FALSE(f.owner->IsInvoking("a"));
    f.Frames(60);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(repeats, 3);
    // Without a name it asks about every pending call of this owner.
    EXPECT_FALSE(f.owner->IsInvoking());
}

// Both owners use the name "x", and cancelling one must leave the other. "y" is due after 0.1 s,
// about six frames, but its owner is gone at the end of the first.
TEST(InvokeTest, KeyedByOwnerAndDroppedOnDestroy) {
    Fixture f;
    auto* other = f.scene.CreateObject("other")->AddComponent<Owner>();
    int mine = 0, theirs = 0;
    f.owner->Invoke("x", 0.1f, [&] { ++mine; });
    other->Invoke("x", 0.1f, [&] { ++theirs; });
    other->CancelInvoke("x");
    f.Frames(10);
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(theirs, 0);
    f.owner->Invoke("y", 0.1f, [&] { ++mine; });
    f.scene.Destroy(&f.owner->gameObject());
    f.Frames(10);
    EXPECT_EQ(mine, 1);
}

}  // namespace
