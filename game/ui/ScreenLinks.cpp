#include "game/ui/ScreenLinks.h"

#include "game/gameplay/PerfectJumpCounterUI.h"

#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/render/TextMesh.h"
#include "engine/ui/EventSystem.h"
#include "framework/menu/MenuFront.h"
#include "framework/menu/MenuHighScore.h"
#include "framework/menu/MenuSettings.h"
#include "game/gameplay/ChunksManager.h"
#include "game/gameplay/GameManager.h"
#include "modules/challenge/ChallengeCompletedAnimationStages.h"

namespace Zentrova::Torvella::UI {

using Gameplay::GameManager;
using Gameplay::GameplayLinks;

void ScreenLinks::OnEnable() {
    Engine::Provide<Gameplay::IScreens>(*this, this);
}

void ScreenLinks::OnDisable() {
    Engine::Withdraw<Gameplay::IScreens>(*this, this);
}

bool ScreenLinks::IsMainMenuOpen() const {
    // Shown (moving in counts); one that is moving out is not.
    const auto* menu = front.Get();
    return menu && menu->IsOpen() && !menu->IsClosing();
}

void ScreenLinks::OpenMainMenu() {
    auto* menu = front.Get();
    if (!menu) return;
    // Still alive in the climb: no menu, the next tower starts.
    if (GameManager* gm = GameManager::instance; gm && GameplayLinks::StillAlive()) {
        GameplayLinks::leveling->UpdateProgressBar();
        gm->DelayedGameStart();
        return;
    }
    if (IsMainMenuOpen() || menu->IsOpening()) return;
    // A fresh figure for the next run, as opening the menu always gives.
    if (GameManager* gm = GameManager::instance; gm && gm->recreateFigure) gm->recreateFigure();
    if (menu->IsClosing()) {
        // Reopened while it moves out: it comes back from where it is.
        menu->CancelClosing();
        menu->OpenMenu();
        return;
    }
    menu->OpenMenuWithDelay();
}

void ScreenLinks::CloseMainMenu() {
    auto* menu = front.Get();
    if (!menu) return;
    // A start cancels an opening still on its way: the menu must not come up over the run.
    const bool wasOpening = menu->IsOpening();
    const bool firstOpening = menu->FirstOpeningPending();
    menu->CancelOpening();
    if (menu->IsOpen() && !menu->IsClosing()) {
        menu->CloseMenu();
    } else if (wasOpening) {
        // It never came up. What its opening cues do still happens once (the launch's
        // loading label goes), and the run's score is back at once.
        if (firstOpening) menu->menuOpened.Invoke();
        CancelInvoke("ShowRunScore");
        ShowRunScore(true);
    }
}

void ScreenLinks::ShowPerfectCounter(int count) {
    if (auto* counter = PerfectJumpCounterUI::instance.get()) counter->Show(count);
}

void ScreenLinks::HidePerfectCounter() {
    if (auto* counter = PerfectJumpCounterUI::instance.get()) counter->Hide();
}

bool ScreenLinks::ContinueFromEndScreen() {
    // The challenge completion screen closes by itself; a tap only hurries it on.
    if (auto* stages = Engine::FindService<Module::Challenge::ChallengeCompletedAnimationStages>();
        stages && stages->isPlayingAnimation) {
        stages->Click();
        return true;
    }
    auto* screen = highScore.Get();
    if (!screen || !screen->IsOpen()) return false;
    CloseHighScore();
    return true;
}

bool ScreenLinks::IsPointerOverUI(float x, float y) const {
    return Engine::EventSystem::Of(scene()).IsPointerOverUI({x, y});
}

void ScreenLinks::StartRun() {
    GameManager* gm = GameManager::instance;
    if (!gm || gm->gameStarted || gm->phase() != GameManager::Phase::Idle) return;
    if (auto* open = settings.Get(); open && open->IsOpen()) return;
    CloseMainMenu();
    gm->GameStart();
}

void ScreenLinks::ShowRunScore(bool show) {
    Level::ChunksManager* chunks = Level::ChunksManager::instance;
    if (!chunks) return;
    if (Engine::TextMesh* score = chunks->scoreCounter.Get()) score->gameObject().SetActive(show);
}

void ScreenLinks::OpenSettings() {
    if (auto* s = settings.Get(); s && !s->IsOpen()) s->OpenMenu();
}

void ScreenLinks::CloseSettings() {
    if (auto* s = settings.Get(); s && s->IsOpen() && !s->isAnimating) s->CloseMenu();
}

void ScreenLinks::CloseHighScore() {
    if (auto* h = highScore.Get(); h && h->IsOpen() && !h->isAnimating) h->CloseMenu();
}

void ScreenLinks::RateUs() {
    if (auto* s = settings.Get()) s->RateUs();
}

void ScreenLinks::LikeUs() {
    if (auto* s = settings.Get()) s->LikeUs();
}

void ScreenLinks::FollowUs() {
    if (auto* s = settings.Get()) s->FollowUs();
}

void ScreenLinks::Update() {
    const Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (!input || !input->BackPressed()) return;
    if (auto* s = settings.Get(); s && s->IsOpen()) {
        CloseSettings();
        return;
    }
    CloseHighScore();
}

}  // namespace Zentrova::Torvella::UI
