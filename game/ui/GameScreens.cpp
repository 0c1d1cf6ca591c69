/*
 * Routes requests from the run, the menu controls, the Back key and a controller to the screen
 * object that handles them. Screens are held weakly and checked before use, so a scene without one
 * still works: the call does nothing or falls back to the main menu. Controls reach the methods by
 * name through Action, while the run uses the IScreens overrides. The open or closed state stays
 * in the screens themselves and is asked for at each call.
 */
#include "game/ui/GameScreens.h"

#include <map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Input.h"
#include "engine/platform/Lifecycle.h"
#include "engine/ui/EventSystem.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/BackPriority.h"
#include "framework/menu/MenuDialog.h"
#include "framework/menu/MenuHighScore.h"
#include "framework/menu/MenuSettings.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/PerfectJumpCounterUI.h"
#include "game/level_manager/LevelManager.h"
#include "game/ui/BackButton.h"
#include "game/ui/CurrencyPanel.h"
#include "game/ui/CurrencyRewardText.h"
#include "game/ui/ICharacterMenus.h"
#include "game/ui/LevelSelectMenu.h"
#include "game/ui/MainMenu.h"
#include "game/ui/PauseMenu.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::UI {

using Framework::Menu::BackPriority;
using Framework::Menu::MenuDialog;
using Gameplay::GameManager;
using Gameplay::GameplayLinks;

namespace {
using Call = void (GameScreens::*)();
// Built on the first call and shared by Action and ActionNames, so the names accepted and the
// names listed cannot differ. StartRun returns bool and does not fit Call, hence the null entry
// that Action treats apart.
const std::vector<std::pair<std::string_view, Call>>& Actions() {
    static const std::vector<std::pair<std::string_view, Call>> actions = {
        {"Start", nullptr},  // StartRun answers whether it started
        {"OpenSettings", &GameScreens::OpenSettings},
        {"CloseSettings", &GameScreens::CloseSettings},
        {"CloseHighScore", &GameScreens::CloseHighScore},
        {"RateUs", &GameScreens::RateUs},
        {"LikeUs", &GameScreens::LikeUs},
        {"FollowUs", &GameScreens::FollowUs},
        {"OpenLevelSelect", &GameScreens::OpenLevelSelect},
        {"OpenCharacterMenu", &GameScreens::OpenCharacterMenu},
        {"CloseLevelSelect", &GameScreens::CloseLevelSelect},
        {"PageLeft", &GameScreens::PageLeft},
        {"PageRight", &GameScreens::PageRight},
        {"Pause", &GameScreens::Pause},
        {"Resume", &GameScreens::Resume},
        {"LeaveRun", &GameScreens::LeaveRun},
    };
    return actions;
}
}  // namespace

void GameScreens::Awake() {
    Engine::Provide<Gameplay::IScreens>(*this, this);
    if (auto* lifecycle = scene().GetSystem<Engine::Lifecycle>())
        lifecycle->Listen(*this, [this](Engine::LifecycleEvent e) { OnLifecycle(e); });
}

void GameScreens::Start() {
    Framework::Events::GameEventManager::Instance().Subscribe(
        EventNames::OnBackButtonPressed, Framework::Events::Handler::Of(this, &GameScreens::OnBackPressed));
    // Lets OnDestroy unsubscribe only when Start has subscribed.
    subscribed_ = true;
}

void GameScreens::OnDestroy() {
    if (subscribed_)
        Framework::Events::GameEventManager::Instance().Unsubscribe(
            EventNames::OnBackButtonPressed, Framework::Events::Handler::Of(this, &GameScreens::OnBackPressed));
    subscribed_ = false;
}

std::optional<std::function<void()>> GameScreens::Action(std::string_view name) {
    for (const auto& [n, call] : Actions()) {
        if (n != name) continue;
        // The returned function holds a weak reference, so a control that outlives this object
        // does nothing when pressed.
        Engine::Weak<GameScreens> weak(this);
        if (!call)
            return std::function<void()>([weak] {
                if (GameScreens* s = weak.Get()) s->StartRun();
            });
        return std::function<void()>([weak, c = call] {
            if (GameScreens* s = weak.Get()) (s->*c)();
        });
    }
    return std::nullopt;
}

std::string GameScreens::ActionNames() {
    std::string out;
    const auto& all = Actions();
    // No separator goes before the first name and " or " goes before the last, so the list ends in
    // "Pause, Resume or LeaveRun".
    for (size_t i = 0; i < all.size(); ++i)
        out += (i == 0 ? "" : i + 1 == all.size() ? " or " : ", ") + std::string(all[i].first);
    return out;
}

bool GameScreens::IsMainMenuOpen() const {
    const MainMenu* menu = mainMenu.Get();
    return menu && menu->IsShown();
}

// The pause menu and the dialog are left to BlocksRunInput; the settings and the end screen count
// in neither.
bool GameScreens::IsAnyMenuOpen() const {
    const LevelSelectMenu* levels = levelSelect.Get();
    const ICharacterMenus* characters = ICharacterMenus::instance;
    return IsMainMenuOpen() || (levels && levels->IsOpen()) || (characters && characters->IsOpen());
}

bool GameScreens::BlocksRunInput() const {
    const PauseMenu* pause = pauseMenu.Get();
    const MenuDialog* dialog = MenuDialog::instance;
    return (pause && pause->IsPaused()) || (dialog && dialog->IsShown());
}

// The refusals come before the first change, so false means that no menu was closed and nothing
// was started. True means GameStart was called.
bool GameScreens::StartRun() {
    GameManager* gm = GameManager::instance;
    if (!gm || gm->gameStarted || gm->phase() != GameManager::Phase::Idle) return false;
    if (const auto* s = settings.Get(); s && s->IsOpen()) return false;
    if (const MenuDialog* dialog = MenuDialog::instance; dialog && dialog->IsShown()) return false;
    if (LevelSelectMenu* levels = levelSelect.Get(); levels && levels->IsOpen()) levels->CloseMenu();
    CloseMainMenu();
    gm->GameStart();
    // The menu already gone (the run starts from the level select): the run's pieces now.
    if (MainMenu* menu = mainMenu.Get(); menu && !menu->isOpen) menu->ShowRunPieces();
    return true;
}

// A ready level select starts the level itself, with its closing animation and camera move. Its
// true only means the request was accepted, since it calls the level manager later and may then
// reopen. Without it, a level can start only from the shown main menu, and the manager's own
// answer is returned.
bool GameScreens::StartLevel(int category, int level) {
    if (LevelSelectMenu* levels = levelSelect.Get(); levels && levels->IsReady())
        return levels->StartLevel(category, level);
    if (!IsMainMenuOpen()) return false;
    LevelManager::LevelManager* manager = LevelManager::LevelManager::instance;
    return manager && manager->StartLevel(category, level);
}

void GameScreens::OpenMainMenu() {
    MainMenu* menu = mainMenu.Get();
    if (!menu) {
        // No main menu was built: the next run still needs a fresh figure.
        if (GameManager* gm = GameManager::instance; gm && gm->recreateFigure) gm->recreateFigure();
        return;
    }
    // A menu already shown is opened again only while StillAlive answers true; otherwise the call
    // changes nothing.
    if (GameplayLinks::StillAlive() || !IsMainMenuOpen()) menu->Open();
}

void GameScreens::CloseMainMenu() {
    MainMenu* menu = mainMenu.Get();
    if (menu && menu->IsShown()) menu->Close();
}

void GameScreens::OpenLevelSelect() {
    LevelSelectMenu* levels = levelSelect.Get();
    if (!levels) {
        OpenMainMenu();
        return;
    }
    // Coming back from a level: as its end does.
    if (levels->LevelRunning()) {
        levels->OnLevelExit();
        return;
    }
    // A ready level select is left alone, so a repeated press does not restart its animations and
    // sound.
    if (levels->IsReady()) return;
    CloseMainMenu();
    levels->OpenMenu();
}

void GameScreens::OnLevelExit() {
    if (LevelSelectMenu* levels = levelSelect.Get())
        levels->OnLevelExit();
    else
        OpenMainMenu();
}

void GameScreens::OpenCharacterMenu() {
    if (MainMenu* menu = mainMenu.Get()) menu->OpenCharacterMenu();
}

void GameScreens::CloseLevelSelect() {
    LevelSelectMenu* levels = levelSelect.Get();
    if (!levels || !levels->IsReady()) return;
    // CloseMenu only begins the closing, so the main menu opens while the level select is still
    // animating out.
    levels->CloseMenu();
    if (MainMenu* menu = mainMenu.Get()) menu->Open();
}

void GameScreens::PageLeft() {
    if (LevelSelectMenu* levels = levelSelect.Get()) levels->ScrollLeft();
}

void GameScreens::PageRight() {
    if (LevelSelectMenu* levels = levelSelect.Get()) levels->ScrollRight();
}

void GameScreens::Pause() {
    if (PauseMenu* pause = pauseMenu.Get()) pause->OpenMenu();
}

void GameScreens::Resume() {
    if (PauseMenu* pause = pauseMenu.Get()) pause->CloseMenu();
}

void GameScreens::LeaveRun() {
    if (PauseMenu* pause = pauseMenu.Get()) pause->LeaveRun();
}

void GameScreens::ShowCurrencyPanel() {
    if (CurrencyPanel* panel = CurrencyPanel::instance) panel->Show();
}

void GameScreens::ShowCurrencyReward(int amount) {
    if (CurrencyRewardText* reward = CurrencyRewardText::Instance) reward->SetCurrency(amount);
}

void GameScreens::ShowPerfectCounter(int count) {
    if (auto* counter = PerfectJumpCounterUI::instance.get()) counter->Show(count);
}

void GameScreens::HidePerfectCounter() {
    if (auto* counter = PerfectJumpCounterUI::instance.get()) counter->Hide();
}

// True means the end screen took the press. That holds even when CloseHighScore ignores it because
// the screen is still animating, so the press does not fall through to the controls behind.
bool GameScreens::ContinueFromEndScreen() {
    auto* screen = highScore.Get();
    if (!screen || !screen->IsOpen()) return false;
    CloseHighScore();
    return true;
}

bool GameScreens::IsPointerOverUI(float x, float y) const {
    return Engine::EventSystem::Of(scene()).IsPointerOverUI({x, y});
}

void GameScreens::OpenSettings() {
    if (auto* s = settings.Get(); s && !s->IsOpen()) s->OpenMenu();
}

// Ignored while the screen is animating, so a quick second press cannot start a close in the
// middle of a movement.
void GameScreens::CloseSettings() {
    if (auto* s = settings.Get(); s && s->IsOpen() && !s->isAnimating) s->CloseMenu();
}

void GameScreens::CloseHighScore() {
    if (auto* h = highScore.Get(); h && h->IsOpen() && !h->isAnimating) h->CloseMenu();
}

void GameScreens::RateUs() {
    if (auto* s = settings.Get()) s->RateUs();
}

void GameScreens::LikeUs() {
    if (auto* s = settings.Get()) s->LikeUs();
}

void GameScreens::FollowUs() {
    if (auto* s = settings.Get()) s->FollowUs();
}

// Nothing closes here: the close action is offered to BackButton with popup priority. A screen
// already closing offers none, and the settings go before the end screen when both are open.
void GameScreens::OnBackPressed() {
    // The framework's screens are popups over the menu: Back closes them.
    if (auto* s = settings.Get(); s && s->IsOpen() && !s->IsClosing())
        BackButton::SetPriority(BackPriority::Popup, this, [this] { CloseSettings(); });
    else if (auto* h = highScore.Get(); h && h->IsOpen() && !h->IsClosing())
        BackButton::SetPriority(BackPriority::Popup, this, [this] { CloseHighScore(); });
}

void GameScreens::OnLifecycle(Engine::LifecycleEvent event) {
    // The settings' follow link opens the web page only if the app page did not take the
    // player away meanwhile.
    auto* s = settings.Get();
    if (!s) return;
    // Both ways of leaving are passed on as a pause; coming back is not reported.
    if (event == Engine::LifecycleEvent::FocusLost || event == Engine::LifecycleEvent::EnteredBackground)
        s->OnApplicationPause(true);
}

void GameScreens::Update() {
    const Engine::Input* input = scene().GetSystem<Engine::Input>();
    if (input && input->GetKeyDown(Engine::Key::ButtonSouth)) FrontControl();
}

// Each open screen ends the search by returning, so one press reaches one screen at most. The
// order matters: a dialog over the pause menu must get the press before the pause menu does.
void GameScreens::FrontControl() {
    // A controller's south button presses what is in front, top down.
    if (MenuDialog* dialog = MenuDialog::instance; dialog && dialog->IsShown()) {
        dialog->Choose(0);
        return;
    }
    if (PauseMenu* pause = pauseMenu.Get(); pause && pause->IsPaused()) {
        pause->CloseMenu();
        return;
    }
    if (ContinueFromEndScreen()) return;
    // Open settings use up the press even when CloseSettings ignores it during an animation;
    // otherwise a level or a run could start behind them.
    if (auto* s = settings.Get(); s && s->IsOpen()) {
        CloseSettings();
        return;
    }
    if (LevelSelectMenu* levels = levelSelect.Get(); levels && levels->IsReady()) {
        // The first level of the page not done yet, else its first.
        const LevelManager::LevelManager* manager = LevelManager::LevelManager::instance;
        // A negative nearest is taken as page 0.
        const int page = std::max(levels->nearest, 0);
        int level = 0;
        // Counting down leaves the lowest unfinished level. With four levels and 0 and 1
        // completed, level becomes 3, then 2, and 2 is started. With all of them completed, or
        // without a manager, it stays 0.
        if (manager)
            for (int l = manager->CategoryGetLevelCount(page) - 1; l >= 0; --l)
                if (!manager->GetLevelCompleted(page, l)) level = l;
        levels->StartLevel(page, level);
        return;
    }
    if (IsMainMenuOpen()) StartRun();
}

}  // namespace Zentrova::Torvella::UI
