/*
 * Drives a level picker that scrolls sideways, one page for each level category. While the content
 * is active, Update fades the dots, reads the arrow keys, lets Snap ease the scroll to a page and
 * shows or hides the arrows. The page in view is nearest and a requested page is fixedTarget, with
 * -1 for none; Snap brings the two together. StartLevel begins the closing first and calls the
 * level manager after a delay, and OnLevelExit returns to the played page and opens the menu
 * again.
 */
#include "game/ui/LevelSelectMenu.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedText.h"
#include "engine/platform/Input.h"
#include "engine/platform/SoundRequests.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/BackPriority.h"
#include "game/gameplay/CameraFollow.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"
#include "game/level_manager/LevelManager.h"
#include "game/themes/Theme.h"
#include "game/themes/ThemeBuilder.h"
#include "game/ui/BackButton.h"
#include "game/ui/CurrencyPanel.h"
#include "host/AdsManagerInfo.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::UI {

using Gameplay::GameManager;
using Gameplay::GameplayLinks;

namespace {
LevelManager::LevelManager* Levels() {
    return LevelManager::LevelManager::instance;
}
// Zero without a manager or its settings, which makes PageCount zero as well.
int CategoryCount() {
    const LevelManager::LevelManager* levels = Levels();
    return levels && levels->levelSettings ? static_cast<int>(levels->levelSettings->LevelCategories.size()) : 0;
}
constexpr float kDotFadeSeconds = 0.25f;
}  // namespace

void LevelSelectMenu::Awake() {
    Engine::Provide<LevelSelectMenu>(*this, this);
}

void LevelSelectMenu::Start() {
    Framework::Events::GameEventManager::Instance().Subscribe(
        EventNames::OnBackButtonPressed, Framework::Events::Handler::Of(this, &LevelSelectMenu::OnBackPressed));
    subscribed_ = true;
}

void LevelSelectMenu::OnDestroy() {
    if (subscribed_)
        Framework::Events::GameEventManager::Instance().Unsubscribe(
            EventNames::OnBackButtonPressed, Framework::Events::Handler::Of(this, &LevelSelectMenu::OnBackPressed));
    subscribed_ = false;
}

// Counts the pages for which all four sources have an entry: 5 pages, 4 breakpoints, 5 dots and 6
// categories give 4. An index below the result is therefore valid in scrollBreakpoints,
// PaginationDots and the categories.
int LevelSelectMenu::PageCount() const {
    const int categories = CategoryCount();
    const int shortest = std::min(
        {pageCount, static_cast<int>(scrollBreakpoints.size()), static_cast<int>(PaginationDots.size()), categories});
    // Update asks for the count several times a frame, so the mismatch is logged only once for
    // this object.
    if (!mismatchLogged_ && (pageCount != shortest || static_cast<int>(scrollBreakpoints.size()) != shortest ||
                             static_cast<int>(PaginationDots.size()) != shortest || categories != shortest)) {
        mismatchLogged_ = true;
        Engine::Log::Warning("Level select: " + std::to_string(pageCount) + " pages, " +
                             std::to_string(scrollBreakpoints.size()) + " breakpoints, " +
                             std::to_string(PaginationDots.size()) + " dots and " + std::to_string(categories) +
                             " level categories; showing the first " + std::to_string(std::max(shortest, 0)));
    }
    return std::max(shortest, 0);
}

// Stays true during the closing animation, because the content is turned off only at the end of
// CloseSequence.
bool LevelSelectMenu::IsOpen() const {
    const Engine::GameObject* c = content.Get();
    return c && c->activeInHierarchy();
}

bool LevelSelectMenu::IsClosing() const {
    return scene().scheduler().IsRunning(closing_);
}

std::shared_ptr<Themes::Theme> LevelSelectMenu::CategoryTheme(int category) {
    const LevelManager::LevelManager* levels = Levels();
    if (levels && levels->levelSettings && category >= 0 &&
        category < static_cast<int>(levels->levelSettings->LevelCategories.size()))
        if (auto theme = levels->levelSettings->LevelCategories[static_cast<size_t>(category)].Theme) return theme;
    // A category of no theme of its own is played in the player's: never a random one.
    Themes::ThemeBuilder* builder = Themes::ThemeBuilder::instance.Get();
    return builder ? builder->PlayerTheme() : nullptr;
}

void LevelSelectMenu::OpenMenu() {
    // A closing still under way must stop here, or its end would turn off the content that is
    // being opened.
    StopRoutine(closing_);
    closing_ = {};
    if (AdsManagerInfo* bridge = AdsManagerInfo::Instance) bridge->AddInsertScreenAds([] {});
    Engine::Log::Info("======================进入挑战关卡选择界面的时候弹出一次插屏广告 ");
    if (CurrencyPanel* panel = CurrencyPanel::instance) panel->Show();
    if (Engine::GameObject* c = content.Get()) c->SetActive(true);
    // CloseMenu turned input off, and a closing stopped early never got to turn it back on.
    if (Engine::CanvasGroup* g = canvasGroup.Get()) g->SetInteractable(true).SetBlocksRaycasts(true);
    if (GameManager* gm = GameManager::instance) gm->UpdateTimeScale(true);
    // Snap reports only a change of page or the arrival at a target, so the title, counter, theme
    // and dots of the current page are set here.
    OnSectionChange(nearest);
    for (const auto& weak : animations)
        if (Engine::TweenAnimation* a = weak.Get()) a->Restart();
    Engine::SoundRequests::PlaySound("menuSwoosh");
    for (Engine::GameObject* arrow : {leftArrow.Get(), rightArrow.Get()})
        if (arrow) arrow->SetActive(false);
    CancelInvoke("HideLeft");
    CancelInvoke("HideRight");
    // A cancelled timer does not clear its flag, so both are reset here. The arrows start hidden
    // and UpdateArrow brings in the wanted ones with their tween.
    isInvokingLeft = isInvokingRight = false;
    ShowDots();
}

void LevelSelectMenu::ShowDots() {
    const LevelManager::LevelManager* levels = Levels();
    const int pages = PageCount();
    dotFades_.resize(PaginationDots.size());
    for (int i = 0; i < pages; ++i) {
        Engine::Image* dot = PaginationDots[static_cast<size_t>(i)].Get();
        if (!dot) continue;
        // The test for more than zero levels keeps an empty category, where 0 >= 0 holds, from
        // looking completed.
        const bool done = levels && levels->CategoryGetLevelCount(i) > 0 &&
                          levels->CategoryGetLevelCompletedCount(i) >= levels->CategoryGetLevelCount(i);
        const glm::vec4 look = done ? PaginationComplete : PaginationIncomplete;
        // Only the color changes here; the alpha is kept because FadeDots moves it.
        dot->SetColor(glm::vec4(glm::vec3(look), dot->alpha()));
    }
    // Dots past the pages there are stay out of sight.
    for (size_t i = static_cast<size_t>(pages); i < PaginationDots.size(); ++i)
        if (Engine::Image* dot = PaginationDots[i].Get()) dot->gameObject().SetActive(false);
}

void LevelSelectMenu::OnSectionChange(int i) {
    // An index that passes also proves that the manager and its settings exist, since
    // CategoryCount is 0 without them. That is why levels is used below without a null check.
    if (i < 0 || i >= CategoryCount() || i >= PageCount()) return;
    const LevelManager::LevelManager* levels = Levels();
    const Level::LevelCategory& category = levels->levelSettings->LevelCategories[static_cast<size_t>(i)];
    if (Engine::Text* title = levelTitle.Get()) {
        if (auto* localized = title->gameObject().GetComponent<Engine::LocalizedText>())
            localized->SetTerm(category.Name);
        else
            title->SetText(Engine::Localization::Main().Translate(category.Name));
    }
    if (Engine::Text* counter = levelCounter.Get())
        counter->SetText(std::to_string(levels->CategoryGetLevelCompletedCount(i)) + "/" +
                         std::to_string(levels->CategoryGetLevelCount(i)));
    Themes::ThemeBuilder* builder = Themes::ThemeBuilder::instance.Get();
    // The theme is set only when it differs, so moving between pages that share one does not apply
    // it again.
    if (auto theme = CategoryTheme(i); builder && theme && builder->currentTheme != theme) builder->setTheme(theme);
    dotFades_.resize(PaginationDots.size());
    for (size_t d = 0; d < PaginationDots.size(); ++d) {
        Engine::Image* dot = PaginationDots[d].Get();
        if (!dot) continue;
        // The fade starts from the alpha the dot has now, so a page change in the middle of a fade
        // makes no jump. The current page's dot goes to full alpha, the others to half.
        dotFades_[d] = DotFade{dot->alpha(), static_cast<int>(d) == i ? 1.0f : 0.5f, 0.0f};
    }
}

void LevelSelectMenu::FadeDots(float dt) {
    for (size_t d = 0; d < PaginationDots.size() && d < dotFades_.size(); ++d) {
        DotFade& f = dotFades_[d];
        if (f.elapsed >= kDotFadeSeconds) continue;
        f.elapsed = std::min(f.elapsed + dt, kDotFadeSeconds);
        // For a fade from 0.5 to 1, 0.1 s of the 0.25 s gives 0.5 + 0.5 * 0.4 = 0.7.
        if (Engine::Image* dot = PaginationDots[d].Get())
            dot->SetAlpha(f.from + (f.to - f.from) * (f.elapsed / kDotFadeSeconds));
    }
}

// Only the target is set; Snap does the moving. Snap also sets nearest to a target still on its
// way, so presses in later frames add up: from page 3, two of them lead to page 1.
void LevelSelectMenu::ScrollLeft() {
    if (nearest > 0) fixedTarget = nearest - 1;
}

void LevelSelectMenu::ScrollRight() {
    if (nearest < PageCount() - 1) fixedTarget = nearest + 1;
}

void LevelSelectMenu::Goto(int id) {
    if (id < 0 || id >= PageCount()) {
        Engine::Log::Warning("Level select: there is no page " + std::to_string(id) + " (pages 0 to " +
                             std::to_string(PageCount() - 1) + "); staying on this one");
        return;
    }
    fixedTarget = id;
}

void LevelSelectMenu::Update() {
    if (!IsOpen()) return;
    // Unscaled time keeps the menu moving while the game is slowed or stopped.
    const float dt = time().unscaledDeltaTime();
    FadeDots(dt);
    if (const Engine::Input* input = scene().GetSystem<Engine::Input>(); input && IsReady()) {
        if (input->GetKeyDown(Engine::Key::Left)) ScrollLeft();
        if (input->GetKeyDown(Engine::Key::Right)) ScrollRight();
    }
    Snap();
    UpdateArrow(leftArrow.Get(), nearest > 0, isInvokingLeft, "HideLeft");
    UpdateArrow(rightArrow.Get(), nearest < PageCount() - 1, isInvokingRight, "HideRight");
}

void LevelSelectMenu::Snap() {
    Engine::ScrollRect* pager = scroll.Get();
    Engine::RectTransform* moved = pager ? pager->content() : nullptr;
    const int pages = PageCount();
    if (!moved || pages <= 0) return;
    const float x = moved->anchoredPosition().x;
    const int old = nearest;
    int closest = 0;
    // The strict comparison gives the lower page when two are equally near.
    for (int i = 1; i < pages; ++i)
        if (std::fabs(scrollBreakpoints[static_cast<size_t>(i)] - x) <
            std::fabs(scrollBreakpoints[static_cast<size_t>(closest)] - x))
            closest = i;
    nearest = closest;
    float goal = scrollBreakpoints[static_cast<size_t>(closest)];
    // A target beyond the current page count is dropped before it is used as an index.
    if (fixedTarget >= pages) fixedTarget = -1;
    // A target not reached yet overrides the closest page. Setting nearest to it at once lets the
    // arrows and the next press count from it, while OnSectionChange waits until the scroll gets
    // there.
    if (fixedTarget != -1 && fixedTarget != closest) {
        nearest = fixedTarget;
        goal = scrollBreakpoints[static_cast<size_t>(fixedTarget)];
    } else {
        // Needed because nearest already equals the target on arrival. Going from page 0 to 2,
        // nearest is 2 from the first frame, so comparing it with old would never report page 2.
        // After a swipe there is no target, and the comparison does the work.
        const bool arrived = fixedTarget != -1;
        fixedTarget = -1;
        if (arrived || nearest != old) OnSectionChange(nearest);
    }
    // Under the finger the page follows the finger; let go, it settles on the goal.
    if (pager->dragging()) return;
    const glm::vec2 v = pager->velocity();
    // A fast swipe is left to the scroll's own movement until it slows below the limit, so it can
    // pass several pages.
    if (std::fabs(v.x) < SnapWhenSpeedBelow) {
        // SnapRate of the way in a frame of 1/60 s, and as far in a second at any frame rate.
        const float frames = time().unscaledDeltaTime() * 60.0f;
        // With a SnapRate of 0.1 at 30 frames a second, frames is 2 and rate is 1 - 0.9 * 0.9 =
        // 0.19, the same as two steps at 60. SnapRate must not be above 1: a negative base with a
        // fractional exponent gives NaN, which would end up in the position.
        const float rate = frames > 0.0f ? 1.0f - std::pow(1.0f - SnapRate, frames) : 0.0f;
        pager->SetVelocity(v * (1.0f - rate));
        moved->SetAnchoredPosition({goal * rate + x * (1.0f - rate), 0.0f});
    }
}

// An arrow is shown, on its way out (hiding is set) or off. Only a change between these acts, so
// calling this each frame does not restart the tween. An arrow wanted again while on its way out
// has its timer cancelled and plays in anew.
void LevelSelectMenu::UpdateArrow(Engine::GameObject* arrow, bool wanted, bool& hiding, const char* hideName) {
    if (!arrow) return;
    Engine::TweenAnimation* motion =
        Engine::TweenAnimation::On(*arrow).empty() ? nullptr : Engine::TweenAnimation::On(*arrow).front();
    if (wanted && (!arrow->activeSelf() || hiding)) {
        CancelInvoke(hideName);
        hiding = false;
        arrow->SetActive(true);
        if (motion) motion->Restart(false);
    } else if (!wanted && arrow->activeSelf() && !hiding) {
        hiding = true;
        float wait = 0.0f;
        if (motion) {
            motion->PlayBackwards();
            wait = motion->Duration(true);
        }
        Engine::Weak<Engine::GameObject> weak(arrow);
        // The timer writes through this pointer later, so hiding must refer to a member of this
        // menu and not to a local variable.
        bool* flag = &hiding;
        Invoke(hideName, std::isfinite(wait) ? wait : 0.0f, [weak, flag] {
            if (Engine::GameObject* a = weak.Get()) a->SetActive(false);
            *flag = false;
        });
    }
}

void LevelSelectMenu::CloseMenu() {
    if (!IsOpen() || IsClosing()) return;
    if (GameplayLinks::leveling) GameplayLinks::leveling->SetStillAlive(false);
    float longest = 0.0f;
    for (const auto& weak : animations) {
        Engine::TweenAnimation* a = weak.Get();
        if (!a) continue;
        const float d = a->Duration(false);
        // An endless tween has no finite duration and is left out, or the menu would never finish
        // closing.
        if (std::isfinite(d)) longest = std::max(longest, d);
        // Completing first puts the tween at its end even when the menu was still opening, so the
        // backward play covers the whole way.
        a->Complete();
        a->PlayBackwards();
    }
    ++count;
    const GameManager* gm = GameManager::instance;
    Engine::Log::Warning("Started animations backwards, delay:" + std::to_string(longest) + " timeMod:" +
                         std::to_string(gm ? gm->GetTimeMod() : 1.0f) + " count:" + std::to_string(count));
    // Input is off while the menu closes, so a second press cannot choose another level.
    if (Engine::CanvasGroup* g = canvasGroup.Get()) g->SetInteractable(false).SetBlocksRaycasts(false);
    // The extra 0.3 s keeps the content on a little past the longest tween: 0.5 s of animation
    // turns it off after 0.8 s.
    closing_ = StartRoutine(CloseSequence(longest + 0.3f));
}

Engine::Routine LevelSelectMenu::CloseSequence(float seconds) {
    // Counted in real frame time: it also ends while the game is slowed or stopped.
    for (float waited = 0.0f; waited < seconds; waited += time().unscaledDeltaTime()) co_await Engine::NextFrame{};
    // Prepares the next opening, with tweens at their start and input on. The content goes off
    // last, and only then does IsOpen turn false.
    for (const auto& weak : animations)
        if (Engine::TweenAnimation* a = weak.Get()) a->Rewind();
    if (Engine::CanvasGroup* g = canvasGroup.Get()) g->SetInteractable(true).SetBlocksRaycasts(true);
    if (Engine::GameObject* c = content.Get()) c->SetActive(false);
}

// Gives the delay before StartLevel calls the manager. Endless tweens are skipped, since waiting
// for one would keep the level from starting; with no finite tween the delay is 0.
float LevelSelectMenu::MenuCloseTime() const {
    float longest = 0.0f;
    for (const auto& weak : animations)
        if (const Engine::TweenAnimation* a = weak.Get())
            if (const float d = a->Duration(true); std::isfinite(d)) longest = std::max(longest, d);
    return longest;
}

void LevelSelectMenu::OnLevelStart() {
    for (const auto& o : EnableOnLevelStart)
        if (Engine::GameObject* g = o.Get()) g->SetActive(true);
    // Set before the manager has started anything; the delayed call in StartLevel clears it again
    // if the start fails.
    levelRunning_ = true;
    CloseMenu();
}

bool LevelSelectMenu::StartLevel(int category, int level) {
    LevelManager::LevelManager* levels = Levels();
    if (!IsReady() || !levels || level < 0 || level >= levels->CategoryGetLevelCount(category)) return false;
    OnLevelStart();
    if (CurrencyPanel* panel = CurrencyPanel::instance) panel->Hide();
    if (Gameplay::CameraFollow* camera = Gameplay::CameraFollow::instance)
        camera->StartAnimationFromCurrentPosition("toGameplay");
    // The caller gets true before this runs. The manager is looked up again because it may have
    // gone during the wait, and a failed start undoes what OnLevelStart set.
    Invoke("InvokeStartLevel", MenuCloseTime(), [this, category, level] {
        LevelManager::LevelManager* manager = Levels();
        if (manager && manager->StartLevel(category, level)) return;
        // It could not start (a run is still on its way out): back to the pages.
        levelRunning_ = false;
        for (const auto& o : EnableOnLevelStart)
            if (Engine::GameObject* g = o.Get()) g->SetActive(false);
        if (IsClosing()) StopRoutine(closing_);
        OpenMenu();
    });
    return true;
}

void LevelSelectMenu::JumpTo(int page) {
    Engine::ScrollRect* pager = scroll.Get();
    if (page < 0 || page >= PageCount() || !pager || !pager->content()) return;
    // Speed left over from a swipe would carry the scroll away from the page set next.
    pager->StopMovement();
    pager->content()->SetAnchoredPosition({scrollBreakpoints[static_cast<size_t>(page)], 0.0f});
    // Set directly, so Snap sees no change of page and does not call OnSectionChange; the caller
    // must refresh the page, as OnLevelExit does through OpenMenu.
    nearest = page;
    fixedTarget = -1;
}

void LevelSelectMenu::OnLevelExit() {
    for (const auto& o : EnableOnLevelStart)
        if (Engine::GameObject* g = o.Get()) g->SetActive(false);
    levelRunning_ = false;
    // The page of the level just played, also when it was started from elsewhere.
    if (const LevelManager::LevelManager* levels = Levels()) JumpTo(levels->ActiveCategoryID);
    // Must follow JumpTo, because OpenMenu shows the title, counter and theme of nearest. An
    // active category outside the pages leaves the former page in place.
    OpenMenu();
}

// Back presses the close button itself, so both do the same thing. With the button missing or
// inactive, this menu makes no claim on Back.
void LevelSelectMenu::OnBackPressed() {
    const Engine::Button* close = closeButton.Get();
    if (!IsReady() || !close || !close->gameObject().activeInHierarchy()) return;
    Engine::Weak<Engine::Button> weak(closeButton);
    BackButton::SetPriority(Framework::Menu::BackPriority::LevelSelect, this, [weak] {
        if (Engine::Button* b = weak.Get()) b->Press();
    });
}

}  // namespace Zentrova::Torvella::UI
