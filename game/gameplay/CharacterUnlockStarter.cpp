#include "game/gameplay/CharacterUnlockStarter.h"

#include "engine/core/Object.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventArgs.h"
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
    // empty category the second time and present nothing. While the overlay shows the
    // unlock the chain waits, and goes on once it has closed.
    ICharacters* characters = GameplayLinks::characters;
    if (OpenPrompt && characters && characters->UnlockRandomCharacter(-1, true)) {
        OpenPrompt = false;
        if (characters->CanPresentUnlock()) {
            Engine::Weak<CharacterUnlockStarter> self(this);
            const uint64_t run = ++held_;
            characters->WhenUnlockClosed([self, run, args] {
                if (CharacterUnlockStarter* s = self.Get(); s && s->held_ == run) s->PassOn(args);
            });
            return;
        }
    }
    PassOn(args);
}

void CharacterUnlockStarter::PassOn(const Events::GameEventArgs& args) {
    // Two routers share the lowest priority and only one call reaches them:
    // the other router (menus and the rating count) gets its turn; alone, this one routes.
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
