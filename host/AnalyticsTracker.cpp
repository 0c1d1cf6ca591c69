/*
 * Keeps a per-run coin total by listening on the game's event bus: Start subscribes two handlers,
 * pickups add to the total, a death sets it to zero, and OnDestroy takes both handlers off again.
 */
#include "host/AnalyticsTracker.h"

#include "engine/core/SafeMath.h"
#include "framework/events/EventNames.h"
#include "framework/events/GameEventManager.h"

namespace Events = Zentrova::Framework::Events;
using Events::EventNames;

void AnalyticsTracker::Start() {
    auto& bus = Events::GameEventManager::Instance();
    bus.Subscribe(EventNames::OnCurrencyPickup, Events::Handler::Of(this, &AnalyticsTracker::OnCurrencyPickup));
    bus.Subscribe(EventNames::OnDeath, Events::Handler::Of(this, &AnalyticsTracker::OnDeath));
    subscribed_ = true;
}

void AnalyticsTracker::OnDestroy() {
    // Start may not have run, and then there is nothing to take off the bus.
    if (!subscribed_) return;
    auto& bus = Events::GameEventManager::Instance();
    // The handler is built anew from the same object and method to name the one Start added.
    bus.Unsubscribe(EventNames::OnCurrencyPickup, Events::Handler::Of(this, &AnalyticsTracker::OnCurrencyPickup));
    bus.Unsubscribe(EventNames::OnDeath, Events::Handler::Of(this, &AnalyticsTracker::OnDeath));
    subscribed_ = false;
}

void AnalyticsTracker::OnCurrencyPickup(const Events::GameEventArgs& args) {
    // Only the amount is read, and only when it is one: the counter never fails a pickup.
    if (auto a = args.GetArg(0); a && a->IsInt())
        currencyCollectedInRun = Engine::SafeMath::Add(currencyCollectedInRun, a->AsInt());
}

void AnalyticsTracker::OnDeath() {
    currencyCollectedInRun = 0;
}
