#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/tween/TweenSystem.h"

namespace {

using Engine::Ease;
using Engine::GameObject;
using Engine::LoopType;
using Engine::Tween;

// A value that lives in a component, as a renderer colour or an interface alpha would.
class Holder : public Engine::Component {
public:
    float value = 0;
};

struct Fixture {
    Engine::Scene scene;
    Engine::TweenSystem& tweens = *scene.AddSystem<Engine::TweenSystem>();
    GameObject* a = scene.CreateObject("a");
    GameObject* b = scene.CreateObject("b");

    void Frames(int n, double dt) {
        for (int i = 0; i < n; ++i) scene.Frame(dt);
    }
    static float X(GameObject* go) { return go->transform().localPosition().x; }
};

TEST(TweenSystemTest, MoveReachesItsTargetOnTheFrameItsDurationIsReached) {
    struct Case {
        double dt;
        float duration;
        int frames;
    };
    // 1/60 s frames sum to a hair under or over 1 s in floats; the tween must end on frame 60 either way.
    for (const Case c : {Case{0.1, 0.5f, 5}, Case{1.0 / 60.0, 1.0f, 60}, Case{1.0 / 30.0, 2.0f, 60}}) {
        SCOPED_TRACE("dt " + std::to_string(c.dt));
        Fixture f;
        f.a->transform().SetPosition({1, 2, 3});
        int completed = 0;
        Tween t = f.tweens.Move(*f.a, {11, 2, -7}, c.duration).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
        f.Frames(c.frames - 1, c.dt);
        EXPECT_LT(f.a->transform().position().x, 11.0f);
        EXPECT_EQ(completed, 0);
        EXPECT_TRUE(t.IsPlaying());
        f.Frames(1, c.dt);
        const glm::vec3 p = f.a->transform().position();
        EXPECT_FLOAT_EQ(p.x, 11.0f);
        EXPECT_FLOAT_EQ(p.z, -7.0f);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(t.IsActive());  // code tweens kill themselves once complete
        f.Frames(3, c.dt);
        EXPECT_EQ(completed, 1);
    }
}

TEST(TweenSystemTest, WorldPositionUnderAMovedParent) {
    Fixture f;
    f.b->transform().SetParent(&f.a->transform(), false);
    f.a->transform().SetPosition({100, 0, 0});
    f.tweens.Move(*f.b, {0, 4, 0}, 0.5f).SetEase(Ease::Linear);
    f.Frames(5, 0.1);
    EXPECT_NEAR(f.b->transform().position().x, 0.0f, 1e-4f);
    EXPECT_NEAR(f.b->transform().localPosition().x, -100.0f, 1e-4f);
}

TEST(TweenSystemTest, DelayHoldsTheTweenAndItStartsFromWhereTheTargetIsThen) {
    Fixture f;
    f.tweens.MoveLocal(*f.a, {10, 0, 0}, 0.4f).SetEase(Ease::Linear).SetDelay(0.2f);
    f.Frames(1, 0.1);
    // Something else moves the object during the delay; the tween starts from there.
    f.a->transform().SetLocalPosition({2, 0, 0});
    f.Frames(1, 0.1);
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 2.0f);
    f.Frames(1, 0.1);
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 4.0f);  // a quarter of the way from 2 to 10
    f.Frames(3, 0.1);
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 10.0f);
}

TEST(TweenSystemTest, LoopTypes) {
    struct Case {
        const char* name;
        LoopType type;
        int loops;
        std::vector<float> values;  // after each 0.25 s frame of a 0.5 s tween 0 -> 1
    };
    const Case cases[] = {
        {"yoyo", LoopType::Yoyo, 2, {0.5f, 1.0f, 0.5f, 0.0f, 0.0f}},
        {"yoyo three", LoopType::Yoyo, 3, {0.5f, 1.0f, 0.5f, 0.0f, 0.5f, 1.0f, 1.0f}},
        {"incremental", LoopType::Incremental, 2, {0.5f, 1.0f, 1.5f, 2.0f, 2.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        int completed = 0;
        Tween t =
            f.tweens.MoveLocal(*f.a, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnComplete([&] {
                ++completed;
            });
        EXPECT_FLOAT_EQ(t.Duration(), 0.5f * c.loops);
        for (size_t i = 0; i < c.values.size(); ++i) {
            f.Frames(1, 0.25);
            EXPECT_NEAR(Fixture::X(f.a), c.values[i], 1e-5f) << "frame " << i + 1;
        }
        EXPECT_EQ(completed, 1);
    }
}

TEST(TweenSystemTest, RestartLoopsAndEndlessLoops) {
    Fixture f;
    // Restart loops: every loop runs 0 -> 1 again.
    f.tweens.MoveLocal(*f.a, {1, 0, 0}, 0.4f).SetEase(Ease::Linear).SetLoops(2);
    f.Frames(3, 0.1);
    EXPECT_NEAR(Fixture::X(f.a), 0.75f, 1e-5f);
    f.Frames(2, 0.1);
    EXPECT_NEAR(Fixture::X(f.a), 0.25f, 1e-5f);
    f.Frames(3, 0.1);
    EXPECT_NEAR(Fixture::X(f.a), 1.0f, 1e-5f);

    // An endless yoyo never completes, not even when asked to.
    int completed = 0;
    Tween pulse = f.tweens.ScaleTo(*f.b, 2.0f, 0.5f).SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; });
    EXPECT_EQ(pulse.Duration(), std::numeric_limits<float>::infinity());
    EXPECT_FLOAT_EQ(pulse.Duration(false), 0.5f);
    f.Frames(101, 0.25);  // 50.5 loops: halfway up from 1 on an even loop
    EXPECT_TRUE(pulse.IsPlaying());
    pulse.Complete();
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(pulse.IsPlaying());
    EXPECT_GT(f.b->transform().localScale().x, 1.0f);
    EXPECT_LT(f.b->transform().localScale().x, 2.0f);
}

// A kept (not auto-killed) tween from 0 to 10 over 1 s, stepped in quarters.
struct ControlFixture : Fixture {
    int completed = 0;
    int rewound = 0;
    Tween t = tweens.MoveLocal(*a, {10, 0, 0}, 1.0f)
                  .SetEase(Ease::Linear)
                  .SetId("slide")
                  .SetAutoKill(false)
                  .OnComplete([this] { ++completed; })
                  .OnRewind([this] { ++rewound; });
    void Quarter(int n = 1) { Frames(n, 0.25); }
};

TEST(TweenSystemTest, PauseAndPlayById) {
    ControlFixture f;
    f.Quarter(2);
    EXPECT_EQ(f.tweens.Pause("slide"), 1);
    EXPECT_FALSE(f.tweens.IsPlaying("slide"));
    f.Quarter(2);
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 5.0f);
    f.tweens.Play("slide");
    f.Quarter();
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 7.5f);
}

TEST(TweenSystemTest, RewindGoesToTheStartAndPauses) {
    ControlFixture f;
    f.Quarter(3);
    f.tweens.Rewind("slide");
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 0.0f);
    EXPECT_FALSE(f.t.IsPlaying());
    EXPECT_EQ(f.rewound, 1);
    f.Quarter(2);
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 0.0f);
    EXPECT_TRUE(f.t.IsActive());
}

TEST(TweenSystemTest, CompleteJumpsToTheEndAndFiresOnce) {
    ControlFixture f;
    f.Quarter();
    EXPECT_EQ(f.tweens.Complete("slide"), 1);
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 10.0f);
    EXPECT_EQ(f.completed, 1);
    EXPECT_TRUE(f.t.IsComplete());
    f.tweens.Complete("slide");
    f.Quarter(4);
    EXPECT_EQ(f.completed, 1);

    // Complete before the tween ever ran (still in its delay) still lands on the end.
    Tween late = f.tweens.MoveLocal(*f.b, {0, 3, 0}, 1.0f).SetDelay(5.0f);
    late.Complete();
    EXPECT_FLOAT_EQ(f.b->transform().localPosition().y, 3.0f);
    EXPECT_FALSE(late.IsActive());
}

TEST(TweenSystemTest, PlayBackwardsRunsFromWhereItIsToTheStartWithoutCompleting) {
    ControlFixture f;
    f.Quarter(2);
    f.tweens.PlayBackwards("slide");
    f.Quarter();
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 2.5f);
    EXPECT_TRUE(f.t.IsBackwards());
    f.Quarter();
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 0.0f);
    EXPECT_FALSE(f.t.IsPlaying());
    f.Quarter(2);
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 0.0f);
    EXPECT_EQ(f.completed, 0);
    EXPECT_EQ(f.rewound, 1);

    // Forward again to the end, then back from the end: completing again fires again.
    f.tweens.PlayForward("slide");
    f.Quarter(4);
    EXPECT_EQ(f.completed, 1);
    f.tweens.PlayBackwards("slide");
    f.Quarter();
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 7.5f);
    f.tweens.Complete("slide");
    EXPECT_EQ(f.completed, 2);
}

TEST(TweenSystemTest, RestartReplaysFromTheStartWithItsDelay) {
    ControlFixture f;
    f.t.SetDelay(0.5f);
    f.Quarter(6);  // delay, then all of it
    EXPECT_EQ(f.completed, 1);
    f.tweens.Restart("slide");
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 0.0f);  // back at once, before the delay runs
    f.Quarter(2);
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 0.0f);
    f.Quarter();
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 2.5f);
    f.tweens.Restart("slide", /*includeDelay=*/false);
    f.Quarter();
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 2.5f);
}

TEST(TweenSystemTest, QueriesByObjectByIdAndBoth) {
    Fixture f;
    auto make = [&](GameObject* go, const char* id, float duration, float delay) {
        return f.tweens.MoveLocal(*go, {1, 0, 0}, duration).SetId(id).SetDelay(delay).SetAutoKill(false);
    };
    Tween a1 = make(f.a, "open", 1.0f, 0.5f);
    Tween a2 = make(f.a, "pulse", 0.3f, 0.0f);
    Tween b1 = make(f.b, "open", 2.0f, 0.0f);

    EXPECT_EQ(f.tweens.Pause(*f.a), 2);
    EXPECT_FALSE(a1.IsPlaying());
    EXPECT_FALSE(a2.IsPlaying());
    EXPECT_TRUE(b1.IsPlaying());
    EXPECT_EQ(f.tweens.Play({*f.a, "pulse"}), 1);
    EXPECT_TRUE(a2.IsPlaying());
    EXPECT_FALSE(a1.IsPlaying());
    EXPECT_EQ(f.tweens.Pause({*f.b, "pulse"}), 0);

    EXPECT_FLOAT_EQ(f.tweens.Duration("open"), 2.0f);
    EXPECT_FLOAT_EQ(f.tweens.Duration({*f.a, "open"}, /*includeDelay=*/true), 1.5f);
    EXPECT_FLOAT_EQ(f.tweens.Duration("nothing"), 0.0f);
    EXPECT_EQ(f.tweens.Count("open"), 2);

    EXPECT_EQ(f.tweens.Kill("open"), 2);
    EXPECT_FALSE(a1.IsActive());
    EXPECT_FALSE(b1.IsActive());
    EXPECT_TRUE(a2.IsActive());
    EXPECT_EQ(f.tweens.ActiveCount(), 1);
}

TEST(TweenSystemTest, CallbacksMayKillCreateAndReplaceTweensDuringThePass) {
    Fixture f;
    GameObject* c = f.scene.CreateObject("c");
    GameObject* d = f.scene.CreateObject("d");
    Tween later;  // created from inside a callback
    // One victim runs before the completing tween in the pass, one after it.
    Tween before = f.tweens.MoveLocal(*f.b, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    Tween first = f.tweens.MoveLocal(*f.a, {1, 0, 0}, 0.1f);
    Tween after = f.tweens.MoveLocal(*d, {10, 0, 0}, 1.0f).SetEase(Ease::Linear);
    int completed = 0;
    first.OnComplete([&] {
        ++completed;
        first.Kill();  // itself, already complete
        before.Kill();
        after.Kill();
        // Replacing its own callback while it runs must not free the running one.
        first.OnComplete([] {});
        later = f.tweens.MoveLocal(*c, {5, 0, 0}, 0.5f).SetEase(Ease::Linear);
        f.tweens.Complete("nothing");
    });
    f.Frames(1, 0.1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(before.IsActive());
    EXPECT_FALSE(after.IsActive());
    EXPECT_FLOAT_EQ(Fixture::X(f.b), 1.0f);  // had its turn before the kill
    EXPECT_FLOAT_EQ(Fixture::X(d), 0.0f);    // killed before its turn: never moved
    EXPECT_TRUE(later.IsActive());
    EXPECT_FLOAT_EQ(Fixture::X(c), 0.0f);  // made during the pass: first runs on the next one
    f.Frames(1, 0.1);
    EXPECT_FLOAT_EQ(Fixture::X(f.b), 1.0f);
    EXPECT_FLOAT_EQ(Fixture::X(d), 0.0f);
    EXPECT_FLOAT_EQ(Fixture::X(c), 1.0f);
    EXPECT_EQ(f.tweens.ActiveCount(), 1);
}

TEST(TweenSystemTest, ATweenWhoseTargetIsDestroyedIsDroppedUntouched) {
    Fixture f;
    Holder* holder = f.b->AddComponent<Holder>();
    int steps = 0, completed = 0;
    Tween move = f.tweens.MoveLocal(*f.a, {1, 0, 0}, 1.0f).OnStep([&] { ++steps; }).OnComplete([&] { ++completed; });
    // The setter writes into a component; linking it makes the tween die with that component.
    Tween fade = f.tweens
                     .ToFloat(
                         *f.b, [holder] { return holder->value; }, [holder](float v) { holder->value = v; }, 1.0f, 1.0f)
                     .SetLink(*holder);
    f.Frames(1, 0.1);
    EXPECT_EQ(steps, 1);
    EXPECT_GT(holder->value, 0.0f);

    f.scene.Destroy(f.a);
    f.scene.Destroy(holder);
    f.scene.DestroyPending();  // freed now, between frames
    f.Frames(3, 0.1);          // ASan reports any write through the freed holder or object
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(completed, 0);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(f.tweens.ActiveCount(), 0);
    // Stale handles and queries on the dead are harmless.
    move.Pause();
    move.Complete();
    EXPECT_FLOAT_EQ(move.Duration(), 0.0f);
    EXPECT_EQ(f.tweens.Kill(*f.b), 0);
}

TEST(TweenSystemTest, AStaleHandleDoesNotReachTheTweenThatReusedItsSlot) {
    Fixture f;
    Tween old = f.tweens.MoveLocal(*f.a, {1, 0, 0}, 1.0f);
    old.Kill();
    Tween fresh = f.tweens.MoveLocal(*f.b, {1, 0, 0}, 1.0f);
    ASSERT_EQ(fresh.handle().index, old.handle().index);  // the slot was reused
    old.Pause();
    old.Kill();
    EXPECT_TRUE(fresh.IsPlaying());
}

TEST(TweenSystemTest, IgnoreTimeScaleRunsOnRealTime) {
    Fixture f;
    f.scene.time().SetTimeScale(0.0f);
    f.tweens.MoveLocal(*f.a, {1, 0, 0}, 0.5f).SetEase(Ease::Linear);
    f.tweens.MoveLocal(*f.b, {1, 0, 0}, 0.5f).SetEase(Ease::Linear).SetIgnoreTimeScale();
    f.Frames(3, 0.1);
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 0.0f);
    EXPECT_FLOAT_EQ(Fixture::X(f.b), 0.6f);
    f.scene.time().SetTimeScale(2.0f);
    f.Frames(1, 0.1);
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 0.4f);
}

TEST(TweenSystemTest, RotationSlerpsAndEulerAnglesAreKeptAsSet) {
    Fixture f;
    f.tweens.Rotate(*f.a, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), 1.0f).SetEase(Ease::Linear);
    // A full turn: a rotation tween would go nowhere, an Euler tween spins.
    f.tweens.RotateLocalEuler(*f.b, {0, 360, 0}, 1.0f).SetEase(Ease::Linear);
    f.Frames(2, 0.25);
    EXPECT_NEAR(glm::degrees(glm::angle(f.a->transform().rotation())), 45.0f, 1e-3f);
    EXPECT_NEAR(f.b->transform().localEulerAngles().y, 180.0f, 1e-3f);
    f.Frames(2, 0.25);
    const glm::vec3 fwd = f.a->transform().forward();
    EXPECT_NEAR(fwd.x, 1.0f, 1e-5f);
    EXPECT_NEAR(fwd.z, 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(f.b->transform().localEulerAngles().y, 360.0f);
}

TEST(TweenSystemTest, RelativeFromAndSetterOnlyTweens) {
    Fixture f;
    f.a->transform().SetLocalPosition({1, 1, 1});
    f.tweens.MoveLocal(*f.a, {0, 2, 0}, 0.5f).SetRelative();
    float alpha = -1;
    Tween fade = f.tweens
                     .FromToFloat(
                         *f.b, [&](float v) { alpha = v; }, 1.0f, 0.0f, 0.5f)
                     .SetEase(Ease::Linear);
    EXPECT_FLOAT_EQ(alpha, 1.0f);  // the start is written at once, before the first frame
    f.b->transform().SetLocalScale(glm::vec3(3));
    f.tweens.ScaleTo(*f.b, 1.0f, 0.5f).From(glm::vec3(0.0f));
    EXPECT_FLOAT_EQ(f.b->transform().localScale().x, 0.0f);
    f.Frames(1, 0.25);
    EXPECT_FLOAT_EQ(alpha, 0.5f);
    f.Frames(1, 0.25);
    EXPECT_EQ(f.a->transform().localPosition(), glm::vec3(1, 3, 1));
    EXPECT_FLOAT_EQ(alpha, 0.0f);
    EXPECT_FLOAT_EQ(f.b->transform().localScale().x, 1.0f);
    EXPECT_FALSE(fade.IsActive());
}

TEST(TweenSystemTest, StrangeInputIsHarmless) {
    Fixture f;
    Engine::LogCapture log;
    int completed = 0;
    // Zero and negative durations finish on the first frame; NaN is read as 0.
    for (float d : {0.0f, -1.0f, std::nanf("")})
        f.tweens.MoveLocal(*f.a, {2, 0, 0}, d).OnComplete([&] { ++completed; });
    Tween bad = f.tweens.MoveLocal(*f.b, {1, 0, 0}, 0.5f).SetLoops(0);
    EXPECT_TRUE(log.Contains("loops"));
    f.Frames(1, 0.1);
    EXPECT_EQ(completed, 3);
    EXPECT_FLOAT_EQ(Fixture::X(f.a), 2.0f);
    EXPECT_FLOAT_EQ(bad.Duration(), 0.5f);
    Tween none;
    none.Restart();
    EXPECT_FALSE(none.IsActive());
}

}  // namespace
