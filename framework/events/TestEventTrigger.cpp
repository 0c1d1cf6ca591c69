/*
 * Sends a plain notification through the shared bus, with the integer 20 as argument 0.
 */
#include "framework/events/TestEventTrigger.h"

#include "framework/events/GameEventManager.h"

namespace Zentrova::Framework::Events {

void TestEventTrigger::Trigger(std::string_view eventName) {
    GameEventManager::Instance().Notify(eventName, GameEventArgs{20});
}

}  // namespace Zentrova::Framework::Events
