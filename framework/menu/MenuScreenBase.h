#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "framework/animation/ZentrovaAnimationWrapper.h"

namespace Engine {
template <class T>
class Fields;
class CanvasGroup;
class GameObject;
class Time;
}  // namespace Engine

namespace Zentrova::Framework {
class ZentrovaAnimation;
class ZentrovaAnimationActivator;
class ZentrovaAnimator;
}  // namespace Zentrova::Framework

namespace Zentrova::Framework::Menu {

// The life every full-screen menu shares. Opening shows the content, plays the
// in-animations with input blocked and, once the transition is over, lets input in;
// closing blocks input, plays the out-animations (or the in-animations backwards, so
// what came in last goes out first) and hides the content.
//
// The length of the transition that ran last is published in
// MenuScreenManager::moveDelay; a screen opened or closed "with delay" first waits that
// long, so it follows the previous screen out. Transitions run on the physics-step
// clock; the animations themselves on the frame clock.
class MenuScreenBase : public Engine::Component {
public:
    // Its authored fields; references are paths below the screen.
    static const Engine::Fields<MenuScreenBase>& AuthoredFields();
    std::vector<Engine::Weak<ZentrovaAnimation>> inAnimations;
    std::vector<Engine::Weak<ZentrovaAnimation>> outAnimations;
    std::string inAnimationName;
    std::string outAnimationName;
    bool hasDifferentMoveOut = false;
    bool removeDelays = false;
    Engine::Weak<Engine::CanvasGroup> canvasGroup;
    bool includedInBreadcrumbs = true;
    bool androidBackButtonEnabled = true;
    Engine::Weak<Engine::GameObject> menuScreen;
    float screenTransitionInDuration = 0;
    float screenTransitionOutDuration = 0;
    AnimationEvent menuOpened;
    AnimationEvent menuClosed;
    bool isAnimating = false;
    Engine::Weak<ZentrovaAnimator> animator;
    Engine::Weak<ZentrovaAnimationActivator> activator;
    float longestDuration = 0;
    float currentDuration = 0;
    float oldDuration = 0;

    virtual void OpenMenu();
    virtual void OpenMenuWithDelay();
    virtual void CloseMenu();
    virtual void CloseMenuWithDelay();
    virtual void DisableInteractibility();
    virtual void EnableInteractibility();

    // The start-up of the base (for screens that replace Start).
    void DoStart();
    float CalculateLongestDuration(const std::vector<Engine::Weak<ZentrovaAnimation>>& animations, bool withDelay);
    float GetBackwardsDelay(ZentrovaAnimation* animation);

    // Whether the content is shown.
    bool IsOpen() const;
    // An opening on its way (waiting for the previous transition, or moving in), and a
    // closing on its way (moving out, the content still shown).
    virtual bool IsOpening() const;
    bool IsClosing() const;
    // Stop an opening or a closing on its way, as a menu does when the player changes
    // their mind half way: a start cancels an opening, a reopening cancels a closing.
    // The screen's content stays as it is and its input is let in again.
    virtual void CancelOpening();
    void CancelClosing();
    // The class name without its namespace ("MenuFront"), as the manager finds screens.
    std::string ClassName() const;

protected:
    virtual void OnMenuOpen() {}
    void Start() override { DoStart(); }

    Engine::Routine OpenSequence(bool withDelay);
    Engine::Routine CloseSequence(bool withDelay);

private:
    void ScanAnimationLists();

    Engine::RoutineHandle openSequence_, closeSequence_;
    static std::vector<Engine::Weak<ZentrovaAnimation>> Narrow(const std::vector<Engine::Weak<ZentrovaAnimation>>& list,
                                                               const std::string& name);
};

// Waits `seconds` of physics time: resumes after the physics step that reaches it. No
// wait at all for 0 or less.
Engine::Routine WaitPhysicsSeconds(const Engine::Time& time, float seconds);

}  // namespace Zentrova::Framework::Menu
