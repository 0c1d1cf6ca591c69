/*
 * Decides what follows the end of a run. Start subscribes to OnGameEnd at this component's place
 * in the priority chain, and OnDestroy removes the same handler if Start ever ran. The handler
 * goes by the game mode alone, and each screen has a fallback for when no screen link is set.
 */
#include "game/gameplay/EndGameEvent.h"

#include "engine/core/Log.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::Gameplay {

namespace Events = Zentrova::Framework::Events;

void EndGameEvent::Start() {
    Events::GameEventManager::Instance().SubscribeWithPriority(
        EventNames::OnGameEnd, Events::Handler::Of(this, &EndGameEvent::OnGameEnd), Events::GameEndChain::EndGameEvent);
    subscribed_ = true;
}

void EndGameEvent::OnDestroy() {
    if (subscribed_)
        Events::GameEventManager::Instance().UnsubscribeWithPriority(
            EventNames::OnGameEnd, Events::Handler::Of(this, &EndGameEvent::OnGameEnd));
    subscribed_ = false;
}

void EndGameEvent::OnGameEnd(const Events::GameEventArgs&) {
    GameManager* gm = GameManager::instance;
    if (gm && gm->gameMode != GameMode::Standard) {
        if (GameplayLinks::screens)
            GameplayLinks::screens->OnLevelExit();
        else
            gm->ShowLevelSelect();
        // Returns before the rating request, so a run in another mode never reaches it.
        return;
    }
    if (gm) gm->ShowMainMenu();
    if (GameplayLinks::rating)
        GameplayLinks::rating->OnRateRequest();
    else
        Engine::Log::Warning("Tried to call RateUs, but no instance of RateUs exists!");
}

}  // namespace Zentrova::Torvella::Gameplay
