#include "game/gameplay/CharacterUnlockStarter.h"

#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"
#include "game/gameplay/GameManager.h"
#include "game/gameplay/GameplayLinks.h"

using Zentrova::Framework::Events::EventNames;

namespace Zentrova::Torvella::Gameplay {

namespace Events = Zentrova::Framework::Events;

void CharacterUnlockStarter::Awake() {
    auto& bus = Events::GameEventManager::Instance();
    bus.Subscribe(EventNames::OnChallengeCompleted,
                  Events::Handler::Of(this, &CharacterUnlockStarter::OnChallengeCompleted));
    bus.SubscribeWithPriority(EventNames::OnGameEnd, Events::Handler::Of(this, &CharacterUnlockStarter::OnGameEnd),
                              Zentrova::Framework::Events::GameEndChain::CharacterUnlockStarter);
    subscribed_ = true;
}

void CharacterUnlockStarter::OnDestroy() {
    if (!subscribed_) return;
    auto& bus = Events::GameEventManager::Instance();
    bus.Unsubscribe(EventNames::OnChallengeCompleted,
                    Events::Handler::Of(this, &CharacterUnlockStarter::OnChallengeCompleted));
    bus.UnsubscribeWithPriority(EventNames::OnGameEnd, Events::Handler::Of(this, &CharacterUnlockStarter::OnGameEnd));
    subscribed_ = false;
}

void CharacterUnlockStarter::OnChallengeCompleted(const Events::GameEventArgs&) {
    OpenPrompt = true;
}

void CharacterUnlockStarter::OnGameEnd(const Events::GameEventArgs& args) {
    // One draw both decides and unlocks: asking first and drawing again could find an
    // empty category the second time and present nothing. The overlay that shows the
    // unlock opens the next screen itself; without one the run ends as usual.
    ICharacters* characters = GameplayLinks::characters;
    if (OpenPrompt && characters && characters->UnlockRandomCharacter(-1, true)) {
        OpenPrompt = false;
        if (characters->CanPresentUnlock()) return;
    }
    // Two routers share the lowest priority and only one call reaches them:
    // with nothing to present, the other router (menus and the rating count)
    // gets its turn; alone, this one routes.
    auto& bus = Events::GameEventManager::Instance();
    const Events::GameEvent* event = bus.GetEvent(EventNames::OnGameEnd);
    if (event && !event->IsPriorityEventFinished()) {
        bus.NotifyCallback(EventNames::OnGameEnd, args);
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
