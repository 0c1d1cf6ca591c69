/*
 * Runs one second-chance offer at a time, from its opening to an answer by video, coins, refusal
 * or an expired countdown. OnMenuOpen resets the state, Update drains the time, and the handler
 * for an answer notifies the event bus, has ReviveManager close the menu and then clears
 * menuIsOpen. waitingForAdToFinish freezes the countdown while a video is pending, and offer_ and
 * videoRequest_ tie the video's answer to the offer that asked for it. Closing takes two steps:
 * CloseMenu plays the closing tweens, and CloseLater runs the base class's closing 0.6 seconds
 * later.
 */
#include "modules/revive/ReviveScreen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Fields.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/core/Time.h"
#include "engine/platform/Lifecycle.h"
#include "engine/platform/SoundRequests.h"
#include "engine/tween/TweenAnimation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "framework/events/GameEventManager.h"
#include "framework/menu/MenuScreenManager.h"
#include "framework/stats/Stat.h"
#include "framework/stats/StatManager.h"
#include "host/AdsManagerInfo.h"
#include "modules/revive/ReviveData.h"
#include "modules/revive/ReviveManager.h"

namespace Zentrova::Module::Revive {

MENU_SCREEN_CLASS(ReviveScreen);

namespace Events = Framework::Events;

namespace {

Events::GameEventManager& Bus() {
    return Events::GameEventManager::Instance();
}

using EventMethod = void (ReviveScreen::*)(const void*, const Events::GameEventArgs&);
// OnAdWatched and OnAdClosedEarly are overloaded, so the declared pointer type picks the versions
// that take event arguments. Start and Destroy share these constants and therefore name the same
// handlers.
constexpr EventMethod kWatched = &ReviveScreen::OnAdWatched;
constexpr EventMethod kClosedEarly = &ReviveScreen::OnAdClosedEarly;

// A null object gives an empty list, so callers can loop without a check. A null id is turned into
// an empty view because building a string_view from a null pointer is undefined.
std::vector<Engine::TweenAnimation*> Tweens(Engine::GameObject* on, const char* id) {
    if (!on) return {};
    return Engine::TweenAnimation::On(*on, id ? std::string_view(id) : std::string_view(), true);
}

}  // namespace

void ReviveScreen::Start() {
    DoStart();
    Bus().Subscribe(ReviveEvent::OnReviveAdWatched, Events::Handler::Of(this, kWatched));
    Bus().Subscribe(ReviveEvent::OnReviveAdClosedEarly, Events::Handler::Of(this, kClosedEarly));
    subscribed_ = true;
}

void ReviveScreen::Destroy() {
    // Destroy is public and OnDestroy calls it too; the flag turns a second call into a no-op.
    if (!subscribed_) return;
    Bus().Unsubscribe(ReviveEvent::OnReviveAdWatched, Events::Handler::Of(this, kWatched));
    Bus().Unsubscribe(ReviveEvent::OnReviveAdClosedEarly, Events::Handler::Of(this, kClosedEarly));
    subscribed_ = false;
}

void ReviveScreen::OnDestroy() {
    EndWaiting();
    Destroy();
}

bool ReviveScreen::Suspended() const {
    const Engine::Lifecycle* lifecycle = scene().GetSystem<Engine::Lifecycle>();
    // Losing focus is enough, even if the app is not in the background. Without a Lifecycle system
    // the offer counts as not suspended and the countdown runs.
    return lifecycle && (!lifecycle->HasFocus() || lifecycle->InBackground());
}

// Ends the wait for a video from any state. A videoRequest_ of 0 means that no request is held, so
// repeated calls, such as CloseMenu followed by OnDestroy, drop the callback once.
void ReviveScreen::EndWaiting() {
    waitingForAdToFinish = false;
    if (videoRequest_ == 0) return;
    // A video that answers after this offer stopped waiting for it grants nothing.
    if (AdsManagerInfo* bridge = Engine::FindService<AdsManagerInfo>()) bridge->DropCallback(videoRequest_);
    videoRequest_ = 0;
}

void ReviveScreen::RestartTweens(const char* id) {
    for (Engine::TweenAnimation* t : Tweens(&gameObject(), id)) t->Restart();
}

void ReviveScreen::PlayTweensBackwards(const char* id) {
    for (Engine::TweenAnimation* t : Tweens(&gameObject(), id)) t->PlayBackwards();
}

void ReviveScreen::PauseTweens(const char* id) {
    for (Engine::TweenAnimation* t : Tweens(&gameObject(), id)) t->Pause();
}

void ReviveScreen::OnMenuOpen() {
    MenuScreenBase::OnMenuOpen();
    // A new offer never inherits the last one's wait for a video.
    EndWaiting();
    // CloseMenu raises the number as well. If the first offer is number 1, closing it makes 2 and
    // the next opening 3, so a late answer that still carries 1 matches neither.
    ++offer_;
    // An offer reopened within 0.6 seconds of the last close would otherwise be shut by that
    // close's delayed second step.
    CancelInvoke("CloseLater");
    ReviveManager* manager = ReviveManager::Instance();
    // Both start equal, so the fill begins at 1. Without a manager the length is the default of a
    // fresh ReviveData.
    time = maxTime = manager ? manager->GetReviveTime() : ReviveData{}.ReviveTimer;
    if (Engine::Text* price = YesButtonPrice.Get())
        price->SetText(std::to_string(manager ? manager->GetRevivePrice() : 0));
    const IReviveGame* game = Engine::FindService<IReviveGame>();
    if (Engine::GameObject* pay = YesButton.Get()) pay->SetActive(game && game->CurrencyEnabled());
    RestartTweens("OpenReviveScreen");
    RestartTweens("OpenReviveScreenOnly");
    RestartTweens("OpenReviveScreenStep2");
    Engine::SoundRequests::PlaySound("secondChance");
    menuIsOpen = true;
    EnableInteractibility();
    nonResponsiveTimer = 0;
    responsive = false;
    wasSuspended_ = false;
}

void ReviveScreen::Update() {
    if (!menuIsOpen || waitingForAdToFinish) return;
    // The call is qualified because the float member time hides the inherited function of that
    // name.
    nonResponsiveTimer += Engine::Component::time().deltaTime();
    if (nonResponsiveTimer > nonResponsiveTime) responsive = true;
    // Paused or in the background the offer waits for the player; the first frame back
    // is skipped too, since its real time includes the time away.
    const bool suspended = Suspended();
    const bool counting = !suspended && !wasSuspended_;
    // Stored after counting has read the previous frame's value. For two suspended frames followed
    // by two active ones, counting is false, false, false, true; with the steps swapped, the third
    // frame would count the whole absence.
    wasSuspended_ = suspended;
    if (counting) {
        time -= Engine::Component::time().unscaledDeltaTime();
        if (time < 0) {
            // CloseMenu compares the remaining time with 0.5, so an expired offer has to arrive
            // there with 0 and not with a small negative rest. The return skips the fill, as the
            // refusal has already closed the menu.
            time = 0;
            OnClickRefuseRevive();
            return;
        }
    }
    // With a maxTime of 5 and 2 seconds left the fill is 0.4. A maxTime of 0 gives an empty bar
    // instead of a division by zero.
    const float fill = maxTime > 0 ? std::clamp(time / maxTime, 0.0f, 1.0f) : 0.0f;
    if (Engine::GameObject* video = VideoButton.Get(); video && video->activeSelf())
        if (Engine::Image* image = VideoButtonFill.Get()) image->SetFillAmount(fill);
    if (Engine::GameObject* pay = YesButton.Get(); pay && pay->activeSelf())
        if (Engine::Image* image = YesButtonFill.Get()) image->SetFillAmount(fill);
}

void ReviveScreen::OnClickVideoButton() {
    if (!menuIsOpen || waitingForAdToFinish || !responsive) return;
    // Set before the request goes out, because the video callback and both ad event handlers act
    // only while it is true. It also turns away a second tap and stops Update from counting.
    waitingForAdToFinish = true;
    Bus().Notify(ReviveEvent::OnReviveAdRequestEvent);
    if (IReviveGame* game = Engine::FindService<IReviveGame>())
        game->SetLastInterstitialTime(static_cast<float>(Engine::Component::time().time()));
    Engine::SoundRequests::StopSound("secondChance");
    AdsManagerInfo* bridge = Engine::FindService<AdsManagerInfo>();
    if (!bridge) {
        Engine::Log::Warning("No ads bridge: the revive video cannot be shown");
        return;
    }
    // The number is copied now because offer_ moves on with the next closing or opening. The weak
    // reference lets the callback find out that the screen is gone.
    const uint64_t offer = offer_;
    Engine::Weak<ReviveScreen> self(this);
    videoRequest_ = bridge->PlayAdsVideo([self, offer] {
        ReviveScreen* screen = self.Get();
        // Only the offer that asked, and only while it still waits.
        if (screen && screen->offer_ == offer && screen->waitingForAdToFinish) screen->OnAdWatched();
    });
}

void ReviveScreen::OnAdWatched(const void*, const Events::GameEventArgs&) {
    OnAdWatched();
}

// Reached both from the bridge's callback and from the OnReviveAdWatched event. The guard lets the
// first of them through, so one video grants one revive even if both report it.
void ReviveScreen::OnAdWatched() {
    if (!menuIsOpen || !waitingForAdToFinish) return;
    EnableCountDownObject();
    // Cleared before the notification, so that a repeated report raised by a listener stops at the
    // guard. The request number itself is dropped later, when CloseMenu calls EndWaiting.
    waitingForAdToFinish = false;
    Bus().Notify(ReviveEvent::OnReviveAccepted);
    if (ReviveManager* manager = ReviveManager::Instance()) manager->DoCloseReviveMenu();
    // Cleared last: a revive request raised by a listener of the event above still finds the menu
    // open and is turned away by DoOpenReviveMenu.
    menuIsOpen = false;
}

void ReviveScreen::OnAdClosedEarly(const void*, const Events::GameEventArgs&) {
    OnAdClosedEarly();
}

// A video that was broken off ends the whole offer and does not return to the countdown.
// EndWaiting comes first, so the same video can no longer grant a revive through its callback
// while listeners run.
void ReviveScreen::OnAdClosedEarly() {
    if (!menuIsOpen || !waitingForAdToFinish) return;
    EndWaiting();
    Bus().Notify(ReviveEvent::OnReviveUnsuccessful);
    if (ReviveManager* manager = ReviveManager::Instance()) manager->DoCloseReviveMenu();
    menuIsOpen = false;
}

void ReviveScreen::OnClickAcceptRevive() {
    if (!menuIsOpen) return;
    const IReviveGame* game = Engine::FindService<IReviveGame>();
    if (!game || !game->CurrencyEnabled()) {
        Engine::Log::Info("Coins are off: a revive cannot be paid");
        return;
    }
    ReviveManager* manager = ReviveManager::Instance();
    // Read once, so the amount spent and the amount reported with OnPayEvent are the same number.
    // Without a manager it is 0.
    const int32_t price = manager ? manager->GetRevivePrice() : 0;
    using Framework::Stats::StatManager;
    Framework::Stats::Stat* coins =
        StatManager::InstanceExists() ? StatManager::Instance()->GetStatFromName("TotalCurrency") : nullptr;
    if (!coins) {
        Engine::Log::Warning("No \"TotalCurrency\" to pay a revive from");
        return;
    }
    // Not enough coins: the offer stays open for the video or a refusal.
    if (!coins->TrySpendCurrency(price)) return;
    // The coins are gone at once in the store too, whatever happens to the run.
    StatManager::Instance()->SaveAllStatsAsyncDelay(0);
    // Sent after the spending has succeeded, and before the acceptance, so listeners learn of the
    // payment before the run resumes.
    Bus().Notify(ReviveEvent::OnPayEvent, {price});
    Bus().Notify(ReviveEvent::OnReviveAccepted);
    if (manager) manager->DoCloseReviveMenu();
    menuIsOpen = false;
}

// Serves the refuse button as well as Update when the countdown runs out; the guard makes
// whichever comes second do nothing. The ad gets an empty callback, so the refusal does not wait
// for it to finish.
void ReviveScreen::OnClickRefuseRevive() {
    if (!menuIsOpen) return;
    if (AdsManagerInfo* bridge = Engine::FindService<AdsManagerInfo>()) bridge->AddInsertScreenAds([] {});
    Engine::Log::Info("66666666666失败返回");
    Bus().Notify(ReviveEvent::OnReviveRefused);
    if (ReviveManager* manager = ReviveManager::Instance()) manager->DoCloseReviveMenu();
    menuIsOpen = false;
}

void ReviveScreen::OnSendIDClick() {
    Engine::Log::Info("调用方法");
    if (AdsManagerInfo* bridge = Engine::FindService<AdsManagerInfo>()) bridge->sendID();
}

void ReviveScreen::SetStatus(CanDoRevive status) {
    ReviveManager* manager = Engine::FindService<ReviveManager>();
    // A value of 45 of 60 shows "45/60" and sets the slider to 0.75. The text is not clamped: 70
    // of 60 reads "70/60" while the slider stops at 1. A target of 0 sets the slider to 0 instead
    // of dividing by it.
    auto bar = [&](int32_t value, int32_t of) {
        if (Engine::Text* t = StatusBarText.Get()) t->SetText(std::to_string(value) + "/" + std::to_string(of));
        if (Engine::Slider* s = StatusSlider.Get())
            s->SetValue(of != 0 ? std::clamp(static_cast<float>(value) / static_cast<float>(of), 0.0f, 1.0f) : 0.0f);
    };
    switch (status) {
        // Sets the headline alone; the bar keeps whatever it showed before, as there is no
        // progress to report.
        case CanDoRevive::Yes:
            if (Engine::Text* t = StatusText.Get()) t->SetText("Revive");
            break;
        case CanDoRevive::YesHighScore:
            if (Engine::Text* t = StatusText.Get()) t->SetText("Almost new highscore");
            if (manager) bar(manager->CurrentScore, manager->HighScore);
            break;
        case CanDoRevive::YesChallenge:
            if (Engine::Text* t = StatusText.Get()) t->SetText("Almost completed challenge");
            if (manager) bar(manager->CurrentChallengeValue, manager->CurrentChallengeRequired);
            break;
        case CanDoRevive::No:
            break;
    }
}

void ReviveScreen::SetVideoButton(bool state) {
    if (Engine::GameObject* video = VideoButton.Get()) video->SetActive(state);
}

void ReviveScreen::EnableCountDownObject() {
    const IReviveGame* game = Engine::FindService<IReviveGame>();
    const float seconds = game ? game->ReviveResetTime() : 3.0f;
    // A hide left over from an earlier countdown would cut this one short. The new one is
    // scheduled even when there is no countdown object, and it copes with that case itself.
    CancelInvoke("DisableCountDownObject");
    Invoke("DisableCountDownObject", seconds, [this] { DisableCountDownObject(); });
    Engine::GameObject* countdown = countdownAnimation.Get();
    if (!countdown) return;
    countdown->SetActive(true);
    for (Engine::TweenAnimation* t : Tweens(countdown, nullptr)) t->Restart();
}

void ReviveScreen::DisableCountDownObject() {
    Engine::GameObject* countdown = countdownAnimation.Get();
    // A missing countdown object gives an empty list, so the log reports 0 and the loop does
    // nothing.
    const std::vector<Engine::TweenAnimation*> tweens = Tweens(countdown, nullptr);
    Engine::Log::Info("DisableCountDownObject resseting animations:" + std::to_string(tweens.size()));
    for (Engine::TweenAnimation* t : tweens) t->Rewind();
    if (countdown) countdown->SetActive(false);
}

// Plays the closing tweens and leaves the actual closing to CloseLater, so that the screen stays
// up while they run.
void ReviveScreen::CloseMenu() {
    // Whatever this offer still waited for ends with it.
    EndWaiting();
    ++offer_;
    DisableInteractibility();
    PlayTweensBackwards("OpenReviveScreen");
    // An offer answered with 2 seconds left has its step-two tweens paused and its opening-only
    // tweens played back. One that ran out arrives with a time of 0 and leaves both groups alone.
    if (time > 0.5f) {
        PauseTweens("OpenReviveScreenStep2");
        PlayTweensBackwards("OpenReviveScreenOnly");
    }
    // A second close within the delay starts the wait afresh instead of queuing CloseLater twice.
    CancelInvoke("CloseLater");
    Invoke("CloseLater", 0.6f, [this] { CloseLater(); });
}

void ReviveScreen::CloseLater() {
    // The base class is named explicitly; a plain CloseMenu call would enter the override again
    // and schedule another CloseLater without end.
    MenuScreenBase::CloseMenu();
}

const Engine::Fields<ReviveScreen>& ReviveScreen::AuthoredFields() {
    using S = ReviveScreen;
    static const Engine::Fields<S> fields = Engine::Fields<S>()
                                                .Add("VideoButton", &S::VideoButton)
                                                .Add("VideoButtonFill", &S::VideoButtonFill)
                                                .Add("YesButton", &S::YesButton)
                                                .Add("YesButtonFill", &S::YesButtonFill)
                                                .Add("YesButtonPrice", &S::YesButtonPrice)
                                                .Add("countdownAnimation", &S::countdownAnimation)
                                                .Add("sendID", &S::sendID)
                                                .Add("StatusText", &S::StatusText)
                                                .Add("StatusBarText", &S::StatusBarText)
                                                .Add("StatusSlider", &S::StatusSlider)
                                                .Add("nonResponsiveTime", &S::nonResponsiveTime, Engine::AtLeast(0));
    return fields;
}

}  // namespace Zentrova::Module::Revive
