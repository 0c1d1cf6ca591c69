/*
 * Registers a screen with the manager, measures its transitions and runs opening and closing as
 * routines on the physics clock. DoStart comes first, since it fills the durations that the
 * sequences and the backwards delays read. An open or close call raises its event, reports to the
 * manager and then starts a sequence, which fires the animations, waits out moveDelay and lets
 * input in again. Because moveDelay is static, the value one screen publishes is what the next
 * delayed screen waits for.
 */
#include "framework/menu/MenuScreenBase.h"

#include <algorithm>
#include <cctype>
#include "engine/core/Fields.h"
#include "framework/animation/ZentrovaAnimation.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/animation/ZentrovaAnimationActivator.h"
#include "framework/animation/ZentrovaAnimator.h"
#include "framework/animation/ZentrovaMultiAnimator.h"
#include "framework/menu/MenuScreenManager.h"
#include "framework/utility/ExtensionMethods.h"
#include "framework/utility/TypeName.h"

namespace Zentrova::Framework::Menu {

namespace {

// The lambda takes an unsigned char because std::tolower is undefined for negative char values.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

MenuScreenManager* Manager() {
    return MenuScreenManager::InstanceExists() ? MenuScreenManager::Instance() : nullptr;
}

// The template entry of an activator's first multi-animator.
const ZentrovaAnimationWrapper* ActivatorTemplate(const ZentrovaAnimationActivator& activator) {
    // Each link may be absent: an empty list, a destroyed multi-animator or a missing holder gives
    // null, and callers then leave the activator out of their sums.
    if (activator.multiAnimations.empty()) return nullptr;
    const ZentrovaMultiAnimator* multi = activator.multiAnimations.front().Get();
    const ZentrovaAnimator* holder = multi ? multi->animator.Get() : nullptr;
    return holder ? holder->animationWrapper.get() : nullptr;
}

}  // namespace

Engine::Routine WaitPhysicsSeconds(const Engine::Time& time, float seconds) {
    // Written as a negated comparison so that NaN also returns at once.
    if (!(seconds > 0.0f)) co_return;
    const double end = time.fixedTime() + static_cast<double>(seconds);
    // A step's worth of float slack, so 0.8 s of 0.02 s steps is 40 steps and not 41.
    while (time.fixedTime() + 1e-6 < end) co_await Engine::NextPhysicsStep{};
}

// Swaps each entry for the animators on its game object whose animationId contains the name,
// ignoring case: "in" matches "MoveIn" and also "Spin". Destroyed entries drop out, and an object
// listed twice contributes its matches twice.
std::vector<Engine::Weak<ZentrovaAnimation>> MenuScreenBase::Narrow(
    const std::vector<Engine::Weak<ZentrovaAnimation>>& list, const std::string& name) {
    const std::string wanted = Lower(name);
    std::vector<Engine::Weak<ZentrovaAnimation>> out;
    for (const auto& ref : list) {
        const ZentrovaAnimation* listed = ref.Get();
        if (!listed) continue;
        for (ZentrovaAnimator* a : listed->gameObject().GetComponents<ZentrovaAnimator>())
            if (Lower(a->animationId).find(wanted) != std::string::npos) out.emplace_back(a);
    }
    return out;
}

void MenuScreenBase::ScanAnimationLists() {
    // An empty name means no filter. A name that matches nothing leaves the list empty, so nothing
    // plays.
    if (!inAnimationName.empty() && !inAnimations.empty()) inAnimations = Narrow(inAnimations, inAnimationName);
    if (hasDifferentMoveOut && !outAnimationName.empty() && !outAnimations.empty())
        outAnimations = Narrow(outAnimations, outAnimationName);
}

void MenuScreenBase::DoStart() {
    // Narrowing comes first so that the durations below are measured on the animations that will
    // play.
    ScanAnimationLists();
    if (auto* group = GetComponent<Engine::CanvasGroup>()) canvasGroup = group;
    if (MenuScreenManager* manager = Manager()) manager->AddMenuScreen(this);
    screenTransitionInDuration = CalculateLongestDuration(inAnimations, true);
    if (hasDifferentMoveOut)
        screenTransitionOutDuration = CalculateLongestDuration(outAnimations, true);
    else if (removeDelays)
        screenTransitionOutDuration = CalculateLongestDuration(outAnimations, false);
    else
        screenTransitionOutDuration = screenTransitionInDuration;
}

float MenuScreenBase::CalculateLongestDuration(const std::vector<Engine::Weak<ZentrovaAnimation>>& animations,
                                               bool withDelay) {
    currentDuration = 0;
    for (const auto& ref : animations) {
        ZentrovaAnimation* element = ref.Get();
        if (auto* a = dynamic_cast<ZentrovaAnimator*>(element)) {
            animator = a;
            currentDuration = ExtensionMethods::TotalDuration(a, withDelay);
        } else if (auto* act = dynamic_cast<ZentrovaAnimationActivator*>(element)) {
            activator = act;
            // Negative template values count as 0, so an activator cannot shorten the running
            // figure.
            if (const ZentrovaAnimationWrapper* t = ActivatorTemplate(*act))
                currentDuration += (withDelay ? std::max(t->startDelay, 0.0f) : 0.0f) + std::max(t->duration, 0.0f);
        }
        longestDuration = std::max(longestDuration, currentDuration);
    }
    return longestDuration;
}

// Mirrors the forward timing, so what ended last starts first on the way back. With
// longestDuration at 1.0, an animation of 0.25 s after a delay of 0.5 s ended at 0.75 and now gets
// a delay of 0.25; one that ended at 1.0 gets 0.
float MenuScreenBase::GetBackwardsDelay(ZentrovaAnimation* element) {
    if (auto* a = dynamic_cast<ZentrovaAnimator*>(element)) {
        oldDuration = a->animationWrapper->duration + a->animationWrapper->startDelay;
    } else if (auto* act = dynamic_cast<ZentrovaAnimationActivator*>(element)) {
        if (const ZentrovaAnimationWrapper* t = ActivatorTemplate(*act)) oldDuration = t->duration + t->startDelay;
    }
    return longestDuration - oldDuration;
}

void MenuScreenBase::OpenMenu() {
    // Listeners run before the manager makes this screen current and before the content is shown.
    menuOpened.Invoke();
    if (MenuScreenManager* manager = Manager()) manager->VisitScreen(this);
    openSequence_ = StartRoutine(OpenSequence(false));
}

void MenuScreenBase::OpenMenuWithDelay() {
    menuOpened.Invoke();
    if (MenuScreenManager* manager = Manager()) manager->VisitScreen(this);
    openSequence_ = StartRoutine(OpenSequence(true));
}

Engine::Routine MenuScreenBase::OpenSequence(bool withDelay) {
    // The delayed way reads moveDelay as the previous transition left it. The direct way publishes
    // this screen's own length first, so the wait after the animations start lasts exactly that
    // long.
    if (withDelay)
        co_await WaitPhysicsSeconds(time(), MenuScreenManager::moveDelay);
    else
        MenuScreenManager::moveDelay = screenTransitionInDuration;
    isAnimating = true;
    if (Engine::GameObject* content = menuScreen.Get()) content->SetActive(true);
    OnMenuOpen();
    DisableInteractibility();
    // Plays from a copy, so a change to inAnimations during DoAnimate cannot invalidate the loop.
    const auto list = inAnimations;
    for (const auto& ref : list)
        if (ZentrovaAnimation* a = ref.Get()) a->DoAnimate();
    co_await WaitPhysicsSeconds(time(), MenuScreenManager::moveDelay);
    MenuScreenManager::moveDelay = screenTransitionInDuration;
    EnableInteractibility();
    isAnimating = false;
}

void MenuScreenBase::CloseMenu() {
    menuClosed.Invoke();
    if (MenuScreenManager* manager = Manager()) manager->LeaveScreen(this);
    DisableInteractibility();
    closeSequence_ = StartRoutine(CloseSequence(false));
}

void MenuScreenBase::CloseMenuWithDelay() {
    menuClosed.Invoke();
    if (MenuScreenManager* manager = Manager()) manager->LeaveScreen(this);
    // Input is blocked here and not in the sequence, so the screen takes none even while a delayed
    // close is still waiting for its turn.
    DisableInteractibility();
    closeSequence_ = StartRoutine(CloseSequence(true));
}

Engine::Routine MenuScreenBase::CloseSequence(bool withDelay) {
    if (withDelay)
        co_await WaitPhysicsSeconds(time(), MenuScreenManager::moveDelay);
    else
        MenuScreenManager::moveDelay = screenTransitionOutDuration;
    isAnimating = true;
    if (hasDifferentMoveOut) {
        const auto list = outAnimations;
        for (const auto& ref : list)
            if (ZentrovaAnimation* a = ref.Get()) a->DoAnimate();
    } else {
        const auto list = inAnimations;
        for (const auto& ref : list) {
            ZentrovaAnimation* a = ref.Get();
            if (!a) continue;
            // Without delays all animations start back together; otherwise each gets the mirrored
            // delay that keeps the reverse order.
            if (removeDelays)
                a->DoAnimateBackwardsWithoutDelay();
            else
                a->DoAnimateBackwardsWithNewDelay(GetBackwardsDelay(a));
        }
    }
    co_await WaitPhysicsSeconds(time(), MenuScreenManager::moveDelay);
    MenuScreenManager::moveDelay = screenTransitionOutDuration;
    // Interactability is restored before the content is hidden, so the canvas group is not left
    // blocked for whoever shows it next.
    EnableInteractibility();
    if (Engine::GameObject* content = menuScreen.Get()) content->SetActive(false);
    isAnimating = false;
}

// Both flags change together, here and in EnableInteractibility. A screen without a canvas group
// is left as it is, so its input is not blocked during transitions.
void MenuScreenBase::DisableInteractibility() {
    if (Engine::CanvasGroup* group = canvasGroup.Get()) group->SetInteractable(false).SetBlocksRaycasts(false);
}

void MenuScreenBase::EnableInteractibility() {
    if (Engine::CanvasGroup* group = canvasGroup.Get()) group->SetInteractable(true).SetBlocksRaycasts(true);
}

// Asks the scheduler because isAnimating would not do: it is still false while a delayed opening
// waits, and it is true for closings as well.
bool MenuScreenBase::IsOpening() const {
    return scene().scheduler().IsRunning(openSequence_);
}

bool MenuScreenBase::IsClosing() const {
    return scene().scheduler().IsRunning(closeSequence_);
}

void MenuScreenBase::CancelOpening() {
    // Without this check a call during a closing would let input back in while the screen moves
    // out.
    if (!IsOpening()) return;
    StopRoutine(openSequence_);
    // The stopped routine no longer reaches its last lines, so the flag and the input are put
    // right here.
    isAnimating = false;
    EnableInteractibility();
}

void MenuScreenBase::CancelClosing() {
    if (!IsClosing()) return;
    // The content stays shown, as the line that hides it belongs to the routine stopped here.
    StopRoutine(closeSequence_);
    isAnimating = false;
    EnableInteractibility();
}

bool MenuScreenBase::IsOpen() const {
    const Engine::GameObject* content = menuScreen.Get();
    // A screen without content counts as closed, and so does one whose content sits below an
    // inactive parent.
    return content && content->activeInHierarchy();
}

std::string MenuScreenBase::ClassName() const {
    // typeid of the object gives the most derived class, so a screen needs no override.
    // "Zentrova::Framework::Menu::MenuSettings" is cut after its last "::" to "MenuSettings".
    std::string full = Utility::ReadableTypeName(typeid(*this));
    const size_t cut = full.rfind("::");
    return cut == std::string::npos ? full : full.substr(cut + 2);
}

const Engine::Fields<MenuScreenBase>& MenuScreenBase::AuthoredFields() {
    using M = MenuScreenBase;
    // Built on the first call and shared afterwards. The strings are the names content uses, so
    // renaming one breaks the content that sets it.
    static const Engine::Fields<M> fields = Engine::Fields<M>()
                                                .Add("inAnimations", &M::inAnimations)
                                                .Add("outAnimations", &M::outAnimations)
                                                .Add("inAnimationName", &M::inAnimationName)
                                                .Add("outAnimationName", &M::outAnimationName)
                                                .Add("hasDifferentMoveOut", &M::hasDifferentMoveOut)
                                                .Add("removeDelays", &M::removeDelays)
                                                .Add("includedInBreadcrumbs", &M::includedInBreadcrumbs);
    return fields;
}

}  // namespace Zentrova::Framework::Menu
