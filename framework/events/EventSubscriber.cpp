/*
 * Links one named event to a list of callbacks: Start registers OnEvent with the event manager,
 * OnEvent runs the callbacks, and OnDestroy removes the registration.
 */
#include "framework/events/EventSubscriber.h"

#include "framework/events/GameEventManager.h"

namespace Zentrova::Framework::Events {

void EventSubscriber::Start() {
    // eventName must keep its value from here on, since OnDestroy uses it again to find the
    // subscription.
    GameEventManager::Instance().Subscribe(eventName, Handler::Of(this, &EventSubscriber::OnEvent, "OnEvent"));
}

void EventSubscriber::OnDestroy() {
    if (GameEventManager::InstanceExists())
        GameEventManager::Instance().Unsubscribe(eventName, Handler::Of(this, &EventSubscriber::OnEvent, "OnEvent"));
}

void EventSubscriber::OnEvent(const void*, const GameEventArgs&) {
    // A copy: a callback may edit the list.
    const auto callbacks = onEvent;
    // Empty entries are skipped, because calling an empty std::function throws.
    for (const auto& callback : callbacks)
        if (callback) callback();
}

}  // namespace Zentrova::Framework::Events
