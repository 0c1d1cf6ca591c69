#include "game/gameplay/CharacterUnlockStarter.h"

#include "framework/events/GameEventManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"

namespace Zentrova::Torvella::Gameplay {

namespace Events = Zentrova::Framework::Events;

void CharacterUnlockStarter::Awake() {
    auto& bus = Events::GameEventManager::Instance();
    bus.Subscribe("OnChallengeCompleted", Events::Handler::Of(this, &CharacterUnlockStarter::OnChallengeCompleted));
    bus.SubscribeWithPriority("OnGameEnd", Events::Handler::Of(this, &CharacterUnlockStarter::OnGameEnd), 2);
    subscribed_ = true;
}

void CharacterUnlockStarter::OnDestroy() {
    if (!subscribed_) return;
    auto& bus = Events::GameEventManager::Instance();
    bus.Unsubscribe("OnChallengeCompleted", Events::Handler::Of(this, &CharacterUnlockStarter::OnChallengeCompleted));
    bus.UnsubscribeWithPriority("OnGameEnd", Events::Handler::Of(this, &CharacterUnlockStarter::OnGameEnd));
    subscribed_ = false;
}

void CharacterUnlockStarter::OnChallengeCompleted(const Events::GameEventArgs&) {
    OpenPrompt = true;
}

void CharacterUnlockStarter::OnGameEnd(const Events::GameEventArgs& args) {
    if (OpenPrompt && GameplayLinks::characters && GameplayLinks::characters->CanUnlockRandomCharacter()) {
        OpenPrompt = false;
        GameplayLinks::characters->UnlockRandomCharacter(-1, true);
        return;
    }
    // Two routers share the lowest priority and only one call reaches them:
    // with nothing to present, the other router (menus and the rating count)
    // gets its turn; alone, this one routes.
    auto& bus = Events::GameEventManager::Instance();
    const Events::GameEvent* event = bus.GetEvent("OnGameEnd");
    if (event && !event->IsPriorityEventFinished()) {
        bus.NotifyCallback("OnGameEnd", args);
        return;
    }
    GameManager* gm = GameManager::instance;
    if (!gm) return;
    if (gm->gameMode != GameMode::Standard)
        gm->ShowLevelSelect();
    else
        gm->ShowMainMenu();
}

}  // namespace Zentrova::Torvella::Gameplay
