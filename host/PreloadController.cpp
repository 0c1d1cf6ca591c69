/*
 * Takes the boot from the stored launch mark to the removal of the overlay. Boot picks the display
 * time and runs the split test, whose reaction is expected to call one of the two Start methods
 * before it returns; started_ tells Boot whether that happened. Without the loading screen the
 * scene is loaded in one call. With it, LoadingSequence runs as a routine, sharing its load
 * operation with PreloadBar and holding activation back until the wait is over.
 */
#include "host/PreloadController.h"

#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "engine/tween/TweenSystem.h"
#include "host/FadeOut.h"
#include "host/PreloadBar.h"
#include "host/SceneLoading.h"
#include "host/SplitTestComponent.h"

void PreloadController::Awake() {
    Engine::Provide<PreloadController>(*this, this);
}

void PreloadController::Start() {
    Boot();
}

void PreloadController::Boot() {
    // Boot can be called by the builder and again by Start. A second pass would find the launch
    // key already set and turn firstLaunch to false.
    if (booted_) return;
    booted_ = true;
    Engine::Settings& store = Engine::Storage::Current().Settings();
    // The presence of the key decides, not its value, so this has to be read before SetInt below
    // creates it.
    firstLaunch = !store.HasKey(PreloadControllerFirstLaunch);
    currentLoadTime = firstLaunch ? firstStartupLoadTime : minimumLoadTime;
    store.SetInt(PreloadControllerFirstLaunch, 1);
    store.Flush();
    if (SplitTestComponent* test = splitTest.Get())
        test->InvokeSplitTestEvents();
    else
        Engine::Log::Warning("PreloadController: no split test to decide the loading screen");
    // Reactions run inside InvokeSplitTestEvents, so started_ is settled by now. A reaction that
    // put its start off until later would be refused by TakeStart.
    if (!started_) {
        Engine::Log::Warning("PreloadController: the split test started nothing; starting without the loading screen");
        StartWithoutLoadingScreen();
    }
}

// A latch that is never reset: the first of the two starts wins, so the scene cannot be requested
// twice.
bool PreloadController::TakeStart(std::string_view which) {
    if (started_) {
        Engine::Log::Warning("PreloadController: " + std::string(which) + " after the game was started; ignored");
        return false;
    }
    started_ = true;
    return true;
}

void PreloadController::StartWithoutLoadingScreen() {
    if (!TakeStart("StartWithoutLoadingScreen")) return;
    state_ = State::Activating;
    RemoveOverlay();
    if (ISceneLoader* loader = Engine::FindService<ISceneLoader>()) {
        loader->LoadScene();
        Engine::Log::Info("Boot: the game starts at once, without the loading screen");
    } else {
        Engine::Log::Error("PreloadController: no game scene to load");
    }
    state_ = State::Done;
}

void PreloadController::StartWithLoadingScreen() {
    if (!TakeStart("StartWithLoadingScreen")) return;
    state_ = State::Loading;
    (void)StartRoutine(LoadingSequence());
}

Engine::Routine PreloadController::LoadingSequence() {
    wait = 0;
    // Taken before the load is requested, so time spent inside LoadSceneAsync counts towards the
    // minimum.
    const double began = time().unscaledTime();
    ISceneLoader* loader = Engine::FindService<ISceneLoader>();
    op = loader ? loader->LoadSceneAsync() : nullptr;
    // The flag defaults to true, so it is cleared before the first co_await; otherwise the scene
    // could become active under the loading screen.
    if (op)
        op->allowSceneActivation = false;
    else
        Engine::Log::Error("PreloadController: no game scene to load; the loading screen goes");
    if (PreloadBar* bar = PreloadBar::instance) {
        bar->loadOp = op;
        bar->minimumLoadTime = currentLoadTime;
    }
    // Both conditions must be met. With a minimum of 3 s, a load that reaches 0.9 at 1.2 s still
    // waits for the first check at or after 3 s, while one that gets there at 5 s leaves at the
    // next check.
    while (op && (op->progress < 0.9f || wait < currentLoadTime)) {
        if (op->failed) {
            Engine::Log::Error("PreloadController: the game scene failed to load; showing what was built");
            break;
        }
        if (wait >= maximumLoadTime) {
            Engine::Log::Error("PreloadController: the game scene did not load within " +
                               std::to_string(maximumLoadTime) + " s (at " + std::to_string(op->progress) +
                               "); showing what was built");
            break;
        }
        co_await Engine::WaitRealSeconds{0.1f};
        // The time that really passed: a check comes on the first frame after 0.1 s, so
        // counting 0.1 per check would keep the screen up longer than its minimum,
        // the more so the slower the frames.
        wait = static_cast<float>(time().unscaledTime() - began);
    }

    state_ = State::Activating;
    // A failed or overdue load is released too, since both breaks above lead here.
    if (op) {
        op->allowSceneActivation = true;
        char at[32];
        std::snprintf(at, sizeof at, "%.2f", time().unscaledTime());
        Engine::Log::Info(std::string("Boot: the game starts at ") + at + " s, after the loading screen");
    }
    if (PlayAnimationsOnExit) {
        if (auto* tweens = scene().GetSystem<Engine::TweenSystem>()) tweens->PlayBackwards(LoadingScreenTweens);
    } else {
        // Activation is already allowed, so the scene may go on activating during this half
        // second.
        if (FadeOut* fade = FadeOut::instance) fade->DoFadeOut(0.5f);
        co_await Engine::WaitRealSeconds{0.5f};
    }
    // Counted from here, not from the moment activation was allowed: after a fade, the default
    // bound of 5 s ends about 5.5 s after the release.
    float waited = 0;
    while (op && !op->isDone) {
        if (waited >= maximumActivationTime) {
            Engine::Log::Error("PreloadController: the game scene did not finish activating within " +
                               std::to_string(maximumActivationTime) + " s");
            break;
        }
        co_await Engine::NextFrame{};
        waited += time().unscaledDeltaTime();
    }
    if (PlayAnimationsOnExit) co_await Engine::WaitRealSeconds{1.0f};
    RemoveOverlay();
    state_ = State::Done;
}

void PreloadController::RemoveOverlay() {
    FadeOut* fade = FadeOut::instance;
    if (!fade) return;
    // Hidden now, gone at the end of the frame: the game's first frame is drawn without it.
    fade->gameObject().SetActive(false);
    scene().Destroy(&fade->gameObject());
}
