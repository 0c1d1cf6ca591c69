/*
 * Three bus events drive the screen: a completed challenge arms the prompt, the end of a run opens
 * the screen or hands the chain straight on, and the finished animation closes the screen. Both
 * ways out go through PassOn, which sends the stored arguments of the run that ended.
 */
#include "modules/challenge/ChallengeEndGameEventManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneService.h"
#include "framework/events/GameEventManager.h"
#include "modules/challenge/IChallengeGame.h"

namespace Zentrova::Module::Challenge {

using Framework::Events::EventNames;
using Framework::Events::GameEventArgs;
using Framework::Events::GameEventManager;
using Framework::Events::Handler;

void ChallengeEndGameEventManager::Start() {
    const IChallengeGame* game = Engine::FindService<IChallengeGame>();
    if (!game || !game->ChallengesEnabled()) {
        // Leaves before the first subscription, so `subscribed_` stays false and OnDestroy has
        // nothing to undo.
        scene().Destroy(&gameObject());
        return;
    }
    auto& bus = GameEventManager::Instance();
    bus.Subscribe(EventNames::OnChallengeCompleted, Handler::Of(this, &ChallengeEndGameEventManager::EnablePrompt));
    // Only this event is a chain with an order, so it alone needs a priority, and OnDestroy must
    // end it with the matching priority call.
    bus.SubscribeWithPriority(EventNames::OnGameEnd, Handler::Of(this, &ChallengeEndGameEventManager::OpenEndScreen),
                              kChainPriority);
    bus.Subscribe(EventNames::challengeCompletedAnimationFinish,
                  Handler::Of(this, &ChallengeEndGameEventManager::CloseEndScreen));
    subscribed_ = true;
}

void ChallengeEndGameEventManager::OnDestroy() {
    if (!subscribed_ || !GameEventManager::InstanceExists()) return;
    auto& bus = GameEventManager::Instance();
    bus.Unsubscribe(EventNames::OnChallengeCompleted, Handler::Of(this, &ChallengeEndGameEventManager::EnablePrompt));
    bus.UnsubscribeWithPriority(EventNames::OnGameEnd, Handler::Of(this, &ChallengeEndGameEventManager::OpenEndScreen));
    bus.Unsubscribe(EventNames::challengeCompletedAnimationFinish,
                    Handler::Of(this, &ChallengeEndGameEventManager::CloseEndScreen));
    subscribed_ = false;
}

void ChallengeEndGameEventManager::EnablePrompt(const GameEventArgs&) {
    OpenPrompt = true;
}

bool ChallengeEndGameEventManager::IsShowing() const {
    const Engine::GameObject* screen = endScreen.Get();
    return screen && screen->activeSelf();
}

void ChallengeEndGameEventManager::OpenEndScreen(const GameEventArgs& args) {
    // Copied before the choice below, because PassOn sends this copy on either path, possibly long
    // after this call has returned.
    chainArgs_ = args;
    const IChallengeGame* game = Engine::FindService<IChallengeGame>();
    Engine::GameObject* screen = endScreen.Get();
    // A preset level goes back to its level select; the prompt waits for an endless run.
    if ((game && game->PresetMode()) || !OpenPrompt || !screen) {
        // Set even though nothing is shown, since PassOn does nothing without it. `OpenPrompt`
        // keeps its value here, so a challenge completed in a preset level still prompts after the
        // next endless run.
        holdingChain_ = true;
        PassOn();
        return;
    }
    OpenPrompt = false;
    holdingChain_ = true;
    screen->SetActive(true);
}

void ChallengeEndGameEventManager::CloseEndScreen(const GameEventArgs&) {
    if (Engine::GameObject* screen = endScreen.Get()) screen->SetActive(false);
    PassOn();
}

void ChallengeEndGameEventManager::PassOn() {
    // Once per showing: a second close must not route the chain again.
    if (!holdingChain_) return;
    // Cleared before the notification, so a close that arrives while the next links run cannot
    // pass the chain on twice.
    holdingChain_ = false;
    GameEventManager::Instance().NotifyCallback(EventNames::OnGameEnd, chainArgs_);
}

}  // namespace Zentrova::Module::Challenge
