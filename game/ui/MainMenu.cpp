/*
 * Opens and closes the game's first screen and keeps its scores, theme and figure current. Close
 * plays the tweens backwards and leaves the content visible until CloseAfter has waited for the
 * longest of them and calls DoClose. The state is spread over isOpen, which stays true during that
 * wait, and the handle closing_, so IsShown turns false as soon as the wait begins. The challenge
 * panel's flag is kept by the save manager, while the scores come from the settings store. Back
 * leads through BackButton to a quit question in the shared dialog.
 */
#include "game/ui/MainMenu.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/localization/Localization.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Publisher.h"
#include "engine/platform/SoundRequests.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/MenuDialog.h"
#include "framework/saving/SaveManager.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/level_manager/LevelingManager.h"
#include "game/themes/ThemeBuilder.h"
#include "game/ui/BackButton.h"
#include "game/ui/CurrencyPanel.h"
#include "game/ui/ICharacterMenus.h"
#include "host/AdsManagerInfo.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::UI {

using Gameplay::GameManager;
using Gameplay::GameplayLinks;
using Saving = Zentrova::Framework::Saving::SaveManager;

void MainMenu::Awake() {
    Engine::Provide<MainMenu>(*this, this);
    Framework::Events::GameEventManager::Instance().Subscribe(
        EventNames::OnBackButtonPressed, Framework::Events::Handler::Of(this, &MainMenu::OnBackPressed));
    subscribed_ = true;
}

void MainMenu::Start() {
    // Before Open, so the menu first shows with the stored state of the challenge panel.
    Load();
    Open();
    hasStarted = true;
}

void MainMenu::OnDestroy() {
    Save();
    if (subscribed_)
        Framework::Events::GameEventManager::Instance().Unsubscribe(
            EventNames::OnBackButtonPressed, Framework::Events::Handler::Of(this, &MainMenu::OnBackPressed));
    subscribed_ = false;
}

std::vector<Engine::TweenAnimation*> MainMenu::Tweens() {
    return Engine::TweenAnimation::On(gameObject(), {}, true);
}

void MainMenu::Open() {
    // Still alive in the climb: the next tower starts, and the menu stays away.
    if (GameplayLinks::StillAlive()) {
        GameplayLinks::leveling->UpdateProgressBar();
        if (GameManager* gm = GameManager::instance) gm->DelayedGameStart();
        return;
    }
    // A closing still waiting would otherwise run DoClose later and hide the menu that is being
    // opened here.
    CancelClose();
    if (CurrencyPanel* panel = CurrencyPanel::instance) panel->Show();
    Framework::Events::GameEventManager::Instance().Notify(EventNames::OnMenuOpened, {0});
    if (::LevelingManager* climb = ::LevelingManager::Instance) climb->HidePanel();
    isOpen = true;
    if (Engine::GameObject* c = content.Get()) c->SetActive(true);
    if (Gameplay::CameraFollow* camera = Gameplay::CameraFollow::instance)
        camera->StartAnimationFromCurrentPosition("toMainMenu");
    Engine::SoundRequests::PlaySound("menuSwoosh");
    // Only the tweens marked to play by themselves start again here, while Close runs the whole
    // list backwards.
    for (Engine::TweenAnimation* a : Tweens())
        if (a->autoPlay()) a->Restart();
    for (const auto& o : enableOnClose)
        if (Engine::GameObject* g = o.Get()) g->SetActive(false);
    RefreshScores();
    // A character menu over the main menu shows its own figure and theme.
    if (ICharacterMenus* menus = ICharacterMenus::instance; !menus || !menus->IsOpen()) RefreshTheme();
    if (GameplayLinks::characters) GameplayLinks::characters->UnlockCharactersBasedOnUnlockRequirements();
    if (ICharacterMenus* menus = ICharacterMenus::instance) menus->OnMainMenuOpened(firstOpen);
    // Cleared last: RefreshTheme and the character menus above both still need to know whether
    // this is the first opening.
    firstOpen = false;
}

void MainMenu::RefreshScores() {
    const auto& settings = Engine::Storage::Current().Settings();
    if (Engine::Text* t = HighScore.Get()) t->SetText(std::to_string(settings.GetInt("PPHighScore", 0)));
    if (Engine::Text* t = LastScore.Get()) t->SetText(std::to_string(settings.GetInt("PPScore", 0)));
}

void MainMenu::RefreshTheme() {
    // What the menu shows: the player's own theme with the selected figure (a level or a
    // page of the level select may have shown another). On the first opening the builder
    // has just placed both.
    GameManager* gm = GameManager::instance;
    if (!firstOpen && gm && gm->recreateFigure) gm->recreateFigure();
    Themes::ThemeBuilder* builder = Themes::ThemeBuilder::instance.Get();
    if (!builder) return;
    std::shared_ptr<Themes::Theme> own = builder->PlayerTheme();
    // Set only when another theme is showing, so an ordinary return to the menu does not apply the
    // same theme again.
    if (own && builder->currentTheme != own) builder->setTheme(own);
}

// The closed event goes out at the start of the motion, not at its end: listeners hear it while
// the content is still visible and isOpen is still true.
void MainMenu::Close() {
    Framework::Events::GameEventManager::Instance().Notify(EventNames::OnMenuClosed, {0});
    // Input goes first, so no button can be pressed while the menu moves out.
    if (Engine::CanvasGroup* g = canvasGroup.Get()) g->SetInteractable(false).SetBlocksRaycasts(false);
    openMainMenu = false;
    float longest = 0.0f;
    for (Engine::TweenAnimation* a : Tweens()) {
        a->PlayBackwards();
        const float d = a->Duration(true);
        // An endlessly looping tween can report an infinite duration, and waiting for that would
        // never hide the menu. With tweens of 0.3 s, 0.5 s and infinity the wait is 0.5 s.
        if (std::isfinite(d)) longest = std::max(longest, d);
    }
    // A second Close replaces the earlier wait instead of leaving two routines that would each
    // call DoClose.
    StopRoutine(closing_);
    closing_ = StartRoutine(CloseAfter(longest));
    if (isShowingCrossPromo)
        if (Engine::Platform* platform = Engine::FindService<Engine::Platform>())
            platform->PublisherServices().HideCrossPromotion();
    isShowingCrossPromo = false;
}

Engine::Routine MainMenu::CloseAfter(float seconds) {
    // Real time: the menu's motion ignores the time scale, and a run may start slowed.
    if (seconds > 0.0f) co_await Engine::WaitRealSeconds{seconds};
    DoClose();
}

void MainMenu::DoClose() {
    // DoClose can also be called directly; a wait still pending then ends here, so the closing is
    // not finished twice.
    StopRoutine(closing_);
    isOpen = false;
    if (Engine::GameObject* c = content.Get()) c->SetActive(false);
    // Undoes what Close switched off. The content is already hidden, so nothing can be pressed
    // until the next opening.
    if (Engine::CanvasGroup* g = canvasGroup.Get()) g->SetInteractable(true).SetBlocksRaycasts(true);
    ShowRunPieces();
}

void MainMenu::ShowRunPieces() {
    const GameManager* gm = GameManager::instance;
    // The menu also closes for the character menu, with no run started; the score and its like
    // then stay hidden.
    if (gm && gm->gameStarted)
        for (const auto& o : enableOnClose)
            if (Engine::GameObject* g = o.Get()) g->SetActive(true);
}

// Drops the pending hide and gives input back. It does not touch isOpen or the tweens; Open
// restarts those itself.
void MainMenu::CancelClose() {
    StopRoutine(closing_);
    closing_ = {};
    if (Engine::CanvasGroup* g = canvasGroup.Get()) g->SetInteractable(true).SetBlocksRaycasts(true);
}

bool MainMenu::IsClosing() const {
    return scene().scheduler().IsRunning(closing_);
}

void MainMenu::OpenCloseMainMenu() {
    for (const auto& weak : openMainMenuAnimations) {
        Engine::TweenAnimation* a = weak.Get();
        if (!a) continue;
        if (openMainMenu) {
            // Complete first takes a tween still on its way in to its end, so the way back starts
            // from the fully open layout.
            a->Complete();
            a->PlayBackwards();
        } else {
            a->Restart();
        }
    }
    openMainMenu = !openMainMenu;
}

void MainMenu::OpenCharacterMenu() {
    ICharacterMenus* menus = ICharacterMenus::instance;
    if (!menus) {
        Engine::Log::Info("MainMenu: there is no character menu");
        return;
    }
    if (menus->IsOpen()) return;
    if (AdsManagerInfo* bridge = AdsManagerInfo::Instance) bridge->AddInsertScreenAds([] {});
    // False during a closing already under way, whose wait is then left to run out undisturbed.
    if (IsShown()) Close();
    menus->OpenCharacterMenu();
}

// The scores live in the settings store and the challenge panel's state in the save manager, so
// both have to be cleared.
void MainMenu::DeleteSaves() {
    Engine::Storage::Current().Settings().DeleteAll();
    Saving::DeleteAndStopSaving();
}

void MainMenu::SetChallengesExpanded(bool expanded) {
    challengeExpanded = expanded;
    // Stored at once: a phone may end the game without ever destroying the menu.
    Save();
}

void MainMenu::Load() {
    // With nothing stored yet the flag keeps its default, collapsed.
    if (Saving::Exists(MainMenu_ChallengesExpanded))
        challengeExpanded = Saving::Load<bool>(MainMenu_ChallengesExpanded);
}

void MainMenu::Save() const {
    Saving::Save(challengeExpanded, MainMenu_ChallengesExpanded);
}

void MainMenu::OnBackPressed() {
    if (!IsShown()) return;
    // The question is handed to BackButton with the main menu's priority, not asked here directly.
    BackButton::SetPriority(Framework::Menu::BackPriority::MainMenu, this, [this] { AskQuit(); });
}

void MainMenu::AskQuit() {
    const Engine::Localization& words = Engine::Localization::Main();
    // Kept in a member because the answer arrives as the text of the chosen button. Comparing it
    // with the same string that labelled the button works in whatever language is set.
    stringYes = words.Translate("Yes");
    const std::string no = words.Translate("No");
    Framework::Menu::MenuDialog* dialog = Framework::Menu::MenuDialog::instance;
    if (!dialog) {
        Engine::Log::Warning("MainMenu: no dialog to ask whether to quit");
        return;
    }
    if (dialog->IsShown()) return;
    dialog->Ask(words.Translate("Quit Torvella"), words.Translate("Are you sure you want to stop playing Torvella"),
                {stringYes, no}, [this](const std::string& answer) { OnQuitRequest(answer); });
}

void MainMenu::OnQuitRequest(const std::string& answer) {
    // Any other text, "No" included, leaves the game running.
    if (answer != stringYes) return;
    Engine::Log::Info("MainMenu: the player quits");
    if (quitApplication) quitApplication();
}

}  // namespace Zentrova::Torvella::UI
