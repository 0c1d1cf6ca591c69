/*
 * Subscribes to the configured event in Start, stores the amount each event brings and hands it to
 * the callbacks, then unsubscribes in OnDestroy.
 */
#include "framework/inventory/CurrencyEventSubscriber.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "framework/events/GameEventManager.h"
#include "framework/events/Handler.h"

namespace Zentrova::Framework::Inventory::Currency {

using Events::GameEventManager;
using Events::Handler;

void CurrencyEventSubscriber::Start() {
    if (currencyEvent.empty()) {
        Engine::Log::Warning("CurrencyEventSubscriber on " + gameObject().name() + " has no currency event");
        return;
    }
    // currencyEvent is public and may change later; OnDestroy needs the name that was really used.
    subscribedTo_ = currencyEvent;
    GameEventManager::Instance().Subscribe(subscribedTo_, Handler::Of(this, &CurrencyEventSubscriber::OnCurrencyEvent));
}

void CurrencyEventSubscriber::OnDestroy() {
    // An empty name means Start never subscribed.
    if (GameEventManager::InstanceExists() && !subscribedTo_.empty())
        GameEventManager::Instance().Unsubscribe(subscribedTo_,
                                                 Handler::Of(this, &CurrencyEventSubscriber::OnCurrencyEvent));
}

void CurrencyEventSubscriber::OnCurrencyEvent(const void*, const Events::GameEventArgs& args) {
    // Throws when argument 0 is missing or no int, before the amount changes or a callback runs.
    currencyAmount = args.GetInt(0);
    // A callback may change the list; call the ones there when the event came.
    const CurrencyCallbackEvent callbacks = onCurrencyEvent;
    // Calling an empty std::function would throw, so unset entries are skipped.
    for (const auto& callback : callbacks)
        if (callback) callback(currencyAmount);
}

}  // namespace Zentrova::Framework::Inventory::Currency
