/*
 * Stops a run by setting the scene's time scale to 0 and gives the time back on resume. Focus
 * loss, the Back key and the start button all end in OpenMenu or CloseMenu, which share paused_
 * and saveTimeScale. OpenMenu has to save the scale before it zeroes it. Update drops the paused
 * state when the run ends or time moves again, and PauseButton reads the same state each frame to
 * show or hide its control.
 */
#include "game/ui/PauseMenu.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/platform/Input.h"
#include "engine/platform/Lifecycle.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/BackPriority.h"
#include "game/gameplay/GameManager.h"
#include "game/ui/BackButton.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::UI {

using Framework::Menu::BackPriority;
using Gameplay::GameManager;

// False while there is no GameManager, so callers need no null check of their own. Static, so
// PauseButton can ask even when no PauseMenu exists.
bool PauseMenu::RunGoing() {
    const GameManager* gm = GameManager::instance;
    return gm && gm->gameStarted && gm->phase() == GameManager::Phase::Running;
}

void PauseMenu::Awake() {
    Engine::Provide<PauseMenu>(*this, this);
    if (auto* lifecycle = scene().GetSystem<Engine::Lifecycle>())
        lifecycle->Listen(*this, [this](Engine::LifecycleEvent e) { OnLifecycle(e); });
}

void PauseMenu::Start() {
    Framework::Events::GameEventManager::Instance().Subscribe(
        EventNames::OnBackButtonPressed, Framework::Events::Handler::Of(this, &PauseMenu::OnBackPressed));
    // Lets OnDestroy unsubscribe only what Start has subscribed.
    subscribed_ = true;
}

void PauseMenu::OnDestroy() {
    if (subscribed_)
        Framework::Events::GameEventManager::Instance().Unsubscribe(
            EventNames::OnBackButtonPressed, Framework::Events::Handler::Of(this, &PauseMenu::OnBackPressed));
    subscribed_ = false;
}

void PauseMenu::OnLifecycle(Engine::LifecycleEvent event) {
    // Away from the game in a run: it waits for the player. On the menus nothing stops.
    if (event == Engine::LifecycleEvent::FocusLost || event == Engine::LifecycleEvent::EnteredBackground) OpenMenu();
}

void PauseMenu::OpenMenu() {
    if (paused_ || !RunGoing()) return;
    saveTimeScale = time().timeScale();
    time().SetTimeScale(0.0f);
    paused_ = true;
    if (Engine::GameObject* c = content.Get()) c->SetActive(true);
    for (Engine::TweenAnimation* a : Engine::TweenAnimation::On(gameObject(), {}, true)) a->Restart();
    Engine::Log::Info("Paused");
}

// A run paused at scale 1.2 resumes at 1.2. If the saved scale was 0, the mode's scale is used, or
// 1 when there is no GameManager.
void PauseMenu::CloseMenu() {
    if (!paused_) return;
    float scale = saveTimeScale;
    // Negated rather than written as <= 0, so a NaN also takes the fallback.
    if (!(scale > 0.0f)) {
        const GameManager* gm = GameManager::instance;
        scale = gm ? gm->GetTimeScaleMode() : 1.0f;
    }
    Hide();
    time().SetTimeScale(scale);
    Engine::Log::Info("Resumed");
}

void PauseMenu::LeaveRun() {
    if (!paused_) return;
    // Time is restored before exitRun, so leaving the run does not begin with the clock stopped.
    CloseMenu();
    if (GameManager* gm = GameManager::instance) gm->exitRun();
}

// Leaves the time scale alone; CloseMenu sets it itself after calling this.
void PauseMenu::Hide() {
    paused_ = false;
    if (Engine::GameObject* c = content.Get()) c->SetActive(false);
}

// Gives BackButton an action with a priority instead of acting at once. While paused, a close
// button that is set but hidden means nothing is offered; an unset one does not block closing.
void PauseMenu::OnBackPressed() {
    if (paused_) {
        if (const Engine::Button* close = closeButton.Get(); !close || close->gameObject().activeInHierarchy())
            BackButton::SetPriority(BackPriority::Popup, this, [this] { CloseMenu(); });
        return;
    }
    if (RunGoing()) BackButton::SetPriority(BackPriority::MainMenu, this, [this] { OpenMenu(); });
}

void PauseMenu::Update() {
    if (paused_ && (!RunGoing() || time().timeScale() > 0.0f)) {
        // The run ended or something gave time back behind the menu's back: nothing is
        // paused any more, so the menu goes.
        Hide();
        // Ends the frame's work here, so a start press in the same frame cannot reopen the menu
        // that was just hidden.
        return;
    }
    const Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (!input || !input->GetKeyDown(Engine::Key::ButtonStart)) return;
    if (paused_)
        CloseMenu();
    else
        OpenMenu();
}

void PauseButton::Awake() {
    if (!button && transform().childCount() > 0) button = &transform().GetChild(0)->gameObject();
}

void PauseButton::Update() {
    Engine::GameObject* b = button.Get();
    if (!b) return;
    const PauseMenu* pause = PauseMenu::instance;
    const bool show = PauseMenu::RunGoing() && !(pause && pause->IsPaused());
    if (b->activeSelf() != show) b->SetActive(show);
}

}  // namespace Zentrova::Torvella::UI
