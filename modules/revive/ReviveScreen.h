#pragma once
#include <cstdint>

#include "engine/core/Object.h"
#include "framework/menu/MenuScreenBase.h"

namespace Engine {
template <class T>
class Fields;
class Button;
class GameObject;
class Image;
class Slider;
class Text;
}  // namespace Engine

namespace Zentrova::Framework::Events {
class GameEventArgs;
}

namespace Zentrova::Module::Revive {

enum class CanDoRevive;

// The second-chance offer: a countdown in real time, a button that plays a rewarded video
// (it ignores taps for the first moments and while the video runs), a button that pays
// coins (shown while coins are on) and one that refuses. The countdown stands still
// while the video runs and while the game is paused or in the background, so an offer
// never runs out unseen. Only the offer that asked for a video can be granted by it:
// every opening and closing ends what the last offer waited for.
class ReviveScreen : public Framework::Menu::MenuScreenBase {
public:
    Engine::Weak<Engine::GameObject> VideoButton;
    Engine::Weak<Engine::GameObject> YesButton;
    Engine::Weak<Engine::GameObject> countdownAnimation;
    Engine::Weak<Engine::Button> sendID;
    Engine::Weak<Engine::Text> YesButtonPrice;
    // The images that fill with the time left, in the video and the pay button.
    Engine::Weak<Engine::Image> VideoButtonFill;
    Engine::Weak<Engine::Image> YesButtonFill;
    float time = 0;
    float maxTime = 1;
    float nonResponsiveTime = 0.5f;
    float nonResponsiveTimer = 0;
    Engine::Weak<Engine::Text> StatusText;
    Engine::Weak<Engine::Text> StatusBarText;
    Engine::Weak<Engine::Slider> StatusSlider;
    // The screen file's "fields": references are paths below the screen.
    static const Engine::Fields<ReviveScreen>& AuthoredFields();
    bool menuIsOpen = false;
    bool waitingForAdToFinish = false;
    bool responsive = false;

    void OnClickVideoButton();
    void OnClickAcceptRevive();
    void OnClickRefuseRevive();
    void OnSendIDClick();
    void OnAdWatched();
    void OnAdWatched(const void* sender, const Framework::Events::GameEventArgs& args);
    void OnAdClosedEarly();
    void OnAdClosedEarly(const void* sender, const Framework::Events::GameEventArgs& args);
    void SetStatus(CanDoRevive status);
    void SetVideoButton(bool state);
    void EnableCountDownObject();
    void DisableCountDownObject();
    void CloseLater();
    void Destroy();

    void CloseMenu() override;
    // Whether the countdown stands still this frame for the app being paused or hidden.
    bool Suspended() const;

protected:
    void Start() override;
    void Update() override;
    void OnMenuOpen() override;
    void OnDestroy() override;

private:
    void EndWaiting();
    void RestartTweens(const char* id);
    void PlayTweensBackwards(const char* id);
    void PauseTweens(const char* id);

    // Counts offers, so a video's answer reaches only the offer that asked for it.
    uint64_t offer_ = 0;
    uint64_t videoRequest_ = 0;
    bool wasSuspended_ = false;
    bool subscribed_ = false;
};

}  // namespace Zentrova::Module::Revive
