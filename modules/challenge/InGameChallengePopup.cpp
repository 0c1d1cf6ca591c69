/*
 * Plays the banner as a chain of delayed calls: ShowInGameChallengeComplete fills and activates it
 * and starts the move in, DelaySecond starts the move out, and DelayDisable switches it off. Two
 * objects are involved: ToggleEnabled acts on the popup's own object, the chain on its first
 * child, and IsShowing needs both active.
 */
#include "modules/challenge/InGameChallengePopup.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SoundRequests.h"
#include "engine/ui/Text.h"
#include "framework/animation/ZentrovaAnimator.h"
#include "framework/utility/ExtensionMethods.h"
#include "modules/challenge/ChallengeManager.h"
#include "modules/challenge/ChallengeTexts.h"
#include "modules/challenge/IChallengeGame.h"
#include "modules/challenge/IChallengeModel.h"

namespace Zentrova::Module::Challenge {

void InGameChallengePopup::Start() {
    // The game service must be provided before this runs, since a missing one removes the popup
    // just as disabled challenges do.
    const IChallengeGame* game = Engine::FindService<IChallengeGame>();
    if (!game || !game->ChallengesEnabled()) scene().Destroy(&gameObject());
}

Engine::GameObject* InGameChallengePopup::Banner() const {
    const auto& children = transform().children();
    return children.empty() ? nullptr : &children.front()->gameObject();
}

bool InGameChallengePopup::IsShowing() const {
    const Engine::GameObject* banner = Banner();
    return gameObject().activeInHierarchy() && banner && banner->activeSelf();
}

void InGameChallengePopup::ToggleEnabled(bool value) {
    if (value) {
        hideNextFrame_ = false;
        gameObject().SetActive(true);
    } else {
        // Hiding waits for the next Update, so a ToggleEnabled(true) that arrives before then
        // cancels it and the object is not switched off in between.
        hideNextFrame_ = true;
    }
}

void InGameChallengePopup::Update() {
    if (!hideNextFrame_) return;
    hideNextFrame_ = false;
    gameObject().SetActive(false);
}

void InGameChallengePopup::ShowInGameChallengeComplete() {
    const IChallengeGame* game = Engine::FindService<IChallengeGame>();
    if (!game || !game->RunInProgress()) return;
    Engine::GameObject* banner = Banner();
    if (!banner) return;
    // Steps still pending from an earlier showing are dropped; otherwise an old DelayDisable could
    // switch the banner off in the middle of this one.
    CancelInvoke("DelaySecond");
    CancelInvoke("DelayDisable");
    const ChallengeManager* manager = Engine::FindService<ChallengeManager>();
    // The description is optional: without a text, manager or current challenge the banner still
    // shows, with its text left as it was.
    if (Engine::Text* text = description.Get(); text && manager && manager->GetCurrentChallenge())
        ChallengeTexts::Show(*text, *manager->GetCurrentChallenge(), manager->useLocalization);
    banner->SetActive(true);
    Engine::SoundRequests::PlaySound("ChallengeCompletedTop");
    Engine::Haptics::Vibrate("Success");
    if (Framework::ZentrovaAnimator* in = moveInAnimation.Get()) {
        in->DoAnimate();
        Invoke("DelaySecond", Framework::ExtensionMethods::TotalDuration(in, true), [this] { DelaySecond(); });
    }
}

void InGameChallengePopup::DelaySecond() {
    Framework::ZentrovaAnimator* out = moveOutAnimation.Get();
    if (!out) return;
    out->DoAnimate();
    // The delay counts from the start of the move out, not its end, so a value shorter than that
    // animation would cut it off.
    Invoke("DelayDisable", disableAfterTime, [this] { DelayDisable(); });
}

void InGameChallengePopup::DelayDisable() {
    if (Engine::GameObject* banner = Banner()) banner->SetActive(false);
}

}  // namespace Zentrova::Module::Challenge
