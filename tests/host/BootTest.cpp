/*
 * Plays the game's boot from its first call to the end of its loading screen, in scene time rather
 * than real time. BootWorld builds the boot on an in-memory store, and FakeLoader acts out the
 * load by changing the operation the boot is watching. A test arranges the group, times and loader
 * mode, calls Boot(), then runs frames until the state, the overlay or the loader shows the
 * result. Tests of the bar or the fade remove the controller first, so that nothing else drives
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/platform/NullPlatform.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "host/BootSetup.h"
#include "host/FadeOut.h"
#include "host/PreloadBar.h"
#include "host/PreloadController.h"
#include "host/SceneLoading.h"
#include "host/SplitTestComponent.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// A game scene that loads as a test wants: at once, reaching 0.9 at a given time,
// stalling, failing, or never finishing its activation.
class FakeLoader : public Engine::Component, public ISceneLoader {
public:
    // ReadyAt shows progress 0.3 until its time and 0.9 from then on; FailAt stays at 0.4 and
    // raises failed at its time. Stall stays at 0.5. NeverDone offers 0.9 from its first update
    // but never sets isDone.
    enum class Mode { ReadyAt, Stall, FailAt, NeverDone };
    Mode mode = Mode::ReadyAt;
    // Read only by ReadyAt and FailAt.
    double at = 0;  // seconds after the load starts
    bool loadedAtOnce = false;
    // Shared with the caller of LoadSceneAsync; empty until then, and Update does nothing while it
    // is.
    std::shared_ptr<SceneLoadOperation> op;
    std::optional<double> activatedAt;  // when the boot allowed activation

    void LoadScene() override { loadedAtOnce = true; }
    // Hands out the operation that Update goes on changing, so the caller follows the load by
    // looking at it each frame.
    std::shared_ptr<SceneLoadOperation> LoadSceneAsync() override {
        op = std::make_shared<SceneLoadOperation>();
        start_ = time().unscaledTime();
        return op;
    }

protected:
    // Offers itself to the scene as its ISceneLoader; the "nothing to load" case destroys this
    // component to take that away.
    void Awake() override { Engine::Provide<ISceneLoader>(*this, this); }
    void Update() override {
        // Once done, the operation is left as it is.
        if (!op || op->isDone) return;
        const double t = time().unscaledTime() - start_;
        if (mode == Mode::ReadyAt) op->progress = t >= at ? 0.9f : 0.3f;
        if (mode == Mode::Stall) op->progress = 0.5f;
        if (mode == Mode::FailAt) {
            op->progress = 0.4f;
            op->failed = t >= at;
        }
        if (mode == Mode::NeverDone) op->progress = 0.9f;
        // Keeps the first update that saw the permission, which may come a frame after it was
        // given; the tests' upper limits leave room for that.
        if (op->allowSceneActivation && !activatedAt) activatedAt = time().unscaledTime();
        // Once allowed, what was built comes, whatever state the load was in.
        if (op->allowSceneActivation && mode != Mode::NeverDone) {
            // Replaces the progress set above in the same update, so an allowed load goes straight
            // from 0.9 to 1.
            op->progress = 1;
            op->isDone = true;
        }
    }

private:
    double start_ = 0;
};

// The boot as the shipped content builds it, on a fresh store, with the player in the
// loading-screen group unless told otherwise. Words are "word:" + key.
struct BootWorld {
    // An empty group stores none at all, which is not the same as storing "Control". With
    // firstLaunch false, the launch key is written beforehand, as an earlier launch would have
    // left it.
    explicit BootWorld(std::optional<std::string> group = "Shown", bool firstLaunch = true) {
        scene.services().Provide<Engine::Storage>(storage.get(), nullptr);
        platform.Attach(scene);
        if (group) storage->Settings().SetString("AB Test LoadingScreen", *group);
        if (!firstLaunch) storage->Settings().SetInt("PreloadControllerFirstLaunch", 1);
        boot = BuildBoot(scene, [](const std::string& key) { return "word:" + key; });
        loader = scene.CreateObject("Loader")->AddComponent<FakeLoader>();
    }
    PreloadController& controller() { return *boot.controller; }
    // Frames until the condition holds (true) or `seconds` pass (false).
    bool RunUntil(const std::function<bool()>& condition, double seconds) {
        // The condition is looked at before each frame, so one that already holds runs none. The
        // extra frame means that 0 seconds still allows one, and 2 seconds allow 121.
        for (int i = 0; i < static_cast<int>(seconds * 60) + 1; ++i) {
            if (condition()) return true;
            scene.Frame(kFrame);
        }
        return condition();
    }
    double now() const { return scene.time().unscaledTime(); }
    // The overlay and its bar alone, with no boot to drive them.
    void RemoveController() {
        // Destroy only marks the controller; DestroyPending removes it now, before a frame can run
        // it. controller() must not be called afterwards.
        scene.Destroy(boot.controller);
        scene.DestroyPending();
        boot.controller = nullptr;
    }
    // Gone means that the static instance is empty; an overlay that is merely hidden or
    // transparent does not count.
    bool OverlayGone() const { return !FadeOut::instance; }

    // Platform and storage are declared before the scene, so they are destroyed after it; the
    // scene's services were given only a raw pointer to the storage.
    Engine::NullPlatform platform;
    std::unique_ptr<Engine::Storage> storage = Engine::Storage::OpenInMemory();
    Engine::Scene scene;
    Engine::Scene::CurrentScope current{scene};
    BootObjects boot;
    FakeLoader* loader = nullptr;
};

TEST(BootTest, TheOverlayShowsTheTitleAndTheLoadingWordAndTheFirstLaunchIsStored) {
    BootWorld w;
    ASSERT_NE(w.boot.overlay, nullptr);
    EXPECT_EQ(w.boot.overlay->TabletitleTXT->text(), "word:I'M NOT CALLED MARZIPOD");
    EXPECT_EQ(w.boot.overlay->LoTxt->text(), "word:LOADING");
    // Building the boot must not store the key; Boot() does, and it has to read the old state
    // first to tell a first launch.
    EXPECT_FALSE(w.storage->Settings().HasKey("PreloadControllerFirstLaunch"));
    w.controller().Boot();
    EXPECT_TRUE(w.controller().firstLaunch);
    EXPECT_EQ(w.storage->Settings().GetInt("PreloadControllerFirstLaunch"), 1);
    EXPECT_EQ(w.controller().state(), PreloadController::State::Loading);
}

TEST(BootTest, ControlStartsTheGameAtOnceWithoutTheOverlay) {
    // A player with no stored group is treated like one in "Control".
    for (std::optional<std::string> group : {std::optional<std::string>(), std::optional<std::string>("Control")}) {
        BootWorld w(group);
        w.controller().Boot();
        EXPECT_TRUE(w.loader->loadedAtOnce);
        EXPECT_EQ(w.controller().state(), PreloadController::State::Done);
        // Hidden at once, so the first frame is the game's.
        EXPECT_FALSE(w.boot.overlay->gameObject().activeSelf());
        w.scene.Frame(kFrame);
        EXPECT_TRUE(w.OverlayGone());
    }
}

struct Timing {
    const char* name;
    bool firstLaunch;
    float firstStartupLoadTime;
    float minimumLoadTime;
    double loadReadyAt;
    double shownAtLeast;
};

TEST(BootTest, TheLoadingScreenStaysItsMinimumTimeThenFadesOut) {
    const Timing cases[] = {
        {"first launch, a quick load", true, 3, 3, 0.2, 3.0},
        {"later launch, a quick load", false, 3, 3, 0.2, 3.0},
        {"first launch has its own time", true, 4.5f, 3, 0.2, 4.5},
        {"later launch keeps the minimum", false, 4.5f, 3, 0.2, 3.0},
        {"a slow load sets the time", false, 3, 3, 3.6, 3.6},
    };
    for (const Timing& c : cases) {
        SCOPED_TRACE(c.name);
        BootWorld w("Shown", c.firstLaunch);
        w.controller().firstStartupLoadTime = c.firstStartupLoadTime;
        w.controller().minimumLoadTime = c.minimumLoadTime;
        w.loader->at = c.loadReadyAt;
        w.controller().Boot();
        EXPECT_FALSE(w.loader->loadedAtOnce);
        ASSERT_TRUE(w.RunUntil([&] { return w.loader->activatedAt.has_value(); }, 10));
        // No frame runs before Boot(), so scene time can be compared with these lengths directly.
        EXPECT_GE(*w.loader->activatedAt, c.shownAtLeast);
        EXPECT_LT(*w.loader->activatedAt, c.shownAtLeast + 0.25);
        EXPECT_FALSE(w.OverlayGone());  // it fades out over the game first
        ASSERT_TRUE(w.RunUntil([&] { return w.OverlayGone(); }, 2));
        // From activation to the overlay's end is the fade, about half a second.
        EXPECT_NEAR(w.now() - *w.loader->activatedAt, 0.5, 0.1);
        EXPECT_EQ(w.controller().state(), PreloadController::State::Done);
    }
}

TEST(BootTest, SlowFramesKeepTheScreenUpForItsMinimumNotLonger) {
    // 0.07 does not divide 3 s evenly: 42 frames give 2.94 s and 43 give 3.01 s. At 0.25 the upper
    // limit is 3 + 0.1 + 0.5 = 3.6 s.
    for (double frame : {1.0 / 30.0, 0.07, 0.25}) {
        SCOPED_TRACE(frame);
        BootWorld w("Shown", false);
        w.loader->at = 0;
        w.controller().Boot();
        while (!w.loader->activatedAt && w.now() < 10) w.scene.Frame(frame);
        // The loop gives up at 10 s of scene time, so a boot that never activates fails here
        // instead of hanging.
        ASSERT_TRUE(w.loader->activatedAt);
        EXPECT_GE(*w.loader->activatedAt, 3.0);
        EXPECT_LT(*w.loader->activatedAt, 3.0 + 0.1 + 2 * frame);
    }
}

TEST(BootTest, TheBarHeadsForTheLoadHeldBackByTheMinimumTime) {
    BootWorld w;
    w.RemoveController();
    PreloadBar* bar = PreloadBar::instance;
    ASSERT_NE(bar, nullptr);
    auto op = std::make_shared<SceneLoadOperation>();
    // The load stands at 0.9 from the start, so only the minimum time can hold the bar back.
    op->progress = 0.9f;
    bar->loadOp = op;
    bar->minimumLoadTime = 3;
    float previous = bar->loadBarState;
    for (int frame = 1; frame <= 90; ++frame) {
        w.scene.Frame(kFrame);
        // Half-way to the target each frame.
        EXPECT_NEAR(bar->loadBarState, previous * 0.5f + bar->Target() * 0.5f, 1e-5f);
        previous = bar->loadBarState;
    }
    // 90 frames of 1/60 s.
    EXPECT_NEAR(bar->wait, 1.5f, 1e-4f);
    // Half the minimum time has passed, which is less than the load's 0.9, so the time decides.
    // Dividing by 0.9 makes a load of 0.9 a full bar: 0.5 / 0.9 is about 0.556.
    EXPECT_NEAR(bar->Target(), 0.5f / 0.9f, 1e-4f);
    EXPECT_FLOAT_EQ(bar->slider->value(), bar->loadBarState);
    w.RunUntil([&] { return bar->wait >= 3.0f - 1e-4f; }, 2);
    EXPECT_NEAR(bar->Target(), 1.0f, 1e-4f);
    // The condition never holds, so this just runs about a dozen frames; each halves the gap to
    // the target, which leaves far less than 0.01.
    w.RunUntil([] { return false; }, 0.2);
    EXPECT_GT(bar->loadBarState, 0.99f);
}

TEST(BootTest, WithNoMinimumTimeTheBarFollowsTheLoadAlone) {
    // Neither value may be used as a divisor for the time share; the load alone must set the
    // target.
    for (float minimum : {0.0f, -1.0f}) {
        BootWorld w;
        w.RemoveController();
        PreloadBar* bar = PreloadBar::instance;
        auto op = std::make_shared<SceneLoadOperation>();
        op->progress = 0.45f;
        bar->loadOp = op;
        bar->minimumLoadTime = minimum;
        w.scene.Frame(kFrame);
        // 0.45 / 0.9 is 0.5, and one frame takes the bar half-way there from 0, to 0.25.
        EXPECT_FLOAT_EQ(bar->Target(), 0.5f);
        EXPECT_TRUE(std::isfinite(bar->loadBarState));
        EXPECT_FLOAT_EQ(bar->loadBarState, 0.25f);
    }
    // And the boot waits for the load only.
    BootWorld w("Shown", false);
    w.controller().minimumLoadTime = 0;
    w.loader->at = 0.5;
    w.controller().Boot();
    ASSERT_TRUE(w.RunUntil([&] { return w.loader->activatedAt.has_value(); }, 3));
    EXPECT_LT(*w.loader->activatedAt, 0.75);
}

// Runs one call inside a frame, as the boot's sequence does.
class CallInUpdate : public Engine::Component {
public:
    std::function<void()> call;

protected:
    void Update() override {
        // The exchange empties the member before the call runs, so it runs once, and the call may
        // set a new one for the next frame.
        if (auto c = std::exchange(call, nullptr)) c();
    }
};

TEST(BootTest, DoFadeOutReachesTransparentAfterItsTimeOfFrames) {
    BootWorld w;
    w.RemoveController();
    FadeOut* fade = w.boot.overlay;
    ASSERT_FLOAT_EQ(fade->alpha(), 1.0f);
    Engine::LogCapture log;
    auto* caller = w.scene.CreateObject("Caller")->AddComponent<CallInUpdate>();
    caller->call = [fade] { fade->DoFadeOut(0.5f); };
    w.scene.Frame(kFrame);  // the frame it is called in counts
    // 0.5 s is 30 frames, so each takes 1/30 off the alpha and one such step is left after the
    // 29th.
    for (int frame = 2; frame < 30; ++frame) w.scene.Frame(kFrame);
    EXPECT_NEAR(fade->alpha(), 1.0f / 30.0f, 1e-4f);  // 29 frames of 1/60 s
    EXPECT_NEAR(fade->overlayGroup->alpha(), fade->alpha(), 1e-6f);
    w.scene.Frame(kFrame);
    // Compared exactly: a rounding remainder left over from 30 subtractions would fail.
    EXPECT_EQ(fade->alpha(), 0.0f);
    EXPECT_TRUE(log.Contains("fadeout called"));
    EXPECT_TRUE(log.Contains("Fading overlayColor.a:0.000000"));

    // No length: transparent at once, no division.
    BootWorld again;
    again.RemoveController();
    again.boot.overlay->DoFadeOut(0.0f);
    EXPECT_EQ(again.boot.overlay->alpha(), 0.0f);
    // Clearing an overlay that is already transparent must leave it so.
    again.boot.overlay->Clear();
    EXPECT_EQ(again.boot.overlay->alpha(), 0.0f);
}

TEST(BootTest, FadingInOnStartupRisesWithEachPhysicsStep) {
    BootWorld w;
    w.RemoveController();
    FadeOut* fade = w.boot.overlay;
    // No frame has run yet, so the flag is in place before the first one.
    fade->doOnStartup = true;
    // Alpha is expected to gain four times the step's length at each physics step, so it goes from
    // 0 to 1 in 0.25 s whatever the step is.
    const float step = w.scene.time().fixedDeltaTime();
    float previous = 0;
    for (int frame = 0; frame < 6; ++frame) {
        w.scene.Frame(kFrame);
        // Never opaque first: it rises from transparent with each step.
        EXPECT_NEAR(fade->alpha(), std::min(1.0f, step * 4 * w.scene.time().physicsStepCount()), 1e-4f);
        // A frame may run no physics step, so alpha may stay the same but must not fall.
        EXPECT_GE(fade->alpha(), previous);
        previous = fade->alpha();
    }
    // The component clears doFade itself when the fade has ended.
    w.RunUntil([&] { return !fade->doFade; }, 1);
    EXPECT_FLOAT_EQ(fade->alpha(), 1.0f);
    EXPECT_LT(w.now(), 0.35);
}

// One way to break the boot: arrange spoils a fresh world before Boot(), and the boot must still
// reach Done within endsWithin and log the given text.
struct Fault {
    const char* name;
    std::function<void(BootWorld&)> arrange;
    double endsWithin;  // seconds of frames
    const char* logged;
};

TEST(BootTest, BootAlwaysEndsWhateverGoesWrong) {
    auto noTest = [](BootWorld& w) {
        w.scene.Destroy(w.controller().splitTest.Get());
        w.controller().splitTest = nullptr;
    };
    // The limits add up the waits. A scene that never finishes takes the 3 s minimum, 5 s for
    // activation and 0.5 s of fade, 8.5 s in all, under 8.7. A load that fails at 1 s ends near
    // 1.5 s, under 1.8. Where the split test starts nothing the limit is 0, which RunUntil turns
    // into one frame.
    const Fault cases[] = {
        {"no split test", noTest, 0, "the split test started nothing"},
        {"the test is Disabled", [](BootWorld& w) { w.controller().splitTest->testName = "Disabled"; }, 0,
         "the split test started nothing"},
        {"the test is not in the settings", [](BootWorld& w) { w.controller().splitTest->testName = "Gone"; }, 0,
         "the split test started nothing"},
        {"the group has no reaction", [](BootWorld& w) { w.controller().splitTest->events[1].clear(); }, 0,
         "the split test started nothing"},
        {"no reactions at all", [](BootWorld& w) { w.controller().splitTest->events.clear(); }, 0,
         "the split test started nothing"},
        {"the load never reaches 0.9", [](BootWorld& w) { w.loader->mode = FakeLoader::Mode::Stall; }, 21,
         "did not load within 20"},
        {"the load fails",
         [](BootWorld& w) {
             w.loader->mode = FakeLoader::Mode::FailAt;
             w.loader->at = 1;
         },
         1.8, "failed to load"},
        {"the activated scene never finishes", [](BootWorld& w) { w.loader->mode = FakeLoader::Mode::NeverDone; }, 8.7,
         "did not finish activating within 5"},
        {"nothing to load", [](BootWorld& w) { w.scene.Destroy(w.loader); }, 0.7, "no game scene to load"},
    };
    for (const Fault& c : cases) {
        SCOPED_TRACE(c.name);
        BootWorld w;
        c.arrange(w);
        // Carries out what arrange destroyed, so that Boot() already finds it missing.
        w.scene.DestroyPending();
        Engine::LogCapture log;
        w.controller().Boot();
        EXPECT_TRUE(w.RunUntil([&] { return w.controller().state() == PreloadController::State::Done; }, c.endsWithin));
        // Done and the overlay's end need not fall in the same frame; a few frames are allowed
        // between them.
        EXPECT_TRUE(w.RunUntil([&] { return w.OverlayGone(); }, 1.0 / 30));
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
}

}  // namespace
