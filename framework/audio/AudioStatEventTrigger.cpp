/*
 * Maps the sign of an event's first argument to one of two sounds. Start subscribes OnStatEvent
 * through the event manager, each delivery checks the argument and passes it to ChooseSound, and
 * OnDestroy removes the handler under the name saved by Start.
 */
#include "framework/audio/AudioStatEventTrigger.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/SoundRequests.h"
#include "framework/events/GameEventArgs.h"
#include "framework/events/GameEventManager.h"
#include "framework/events/Handler.h"

namespace Zentrova::Framework {

using Events::GameEventManager;
using Events::Handler;

void AudioStatEventTrigger::Start() {
    // statEventName is public and can change later, so OnDestroy needs this copy to unsubscribe
    // from the same event.
    subscribedName_ = statEventName;
    GameEventManager::Instance().Subscribe(subscribedName_,
                                           Handler::Of(this, &AudioStatEventTrigger::OnStatEvent, "OnStatEvent"));
}

void AudioStatEventTrigger::OnDestroy() {
    // The name is still empty if the component is destroyed before Start ran, and then there is no
    // subscription to remove.
    if (subscribedName_.empty() || !GameEventManager::InstanceExists()) return;
    GameEventManager::Instance().Unsubscribe(subscribedName_,
                                             Handler::Of(this, &AudioStatEventTrigger::OnStatEvent, "OnStatEvent"));
}

const std::string& AudioStatEventTrigger::ChooseSound(int amount) const {
    return amount <= 0 ? negativeSound : positiveSound;
}

void AudioStatEventTrigger::OnStatEvent(const Events::GameEventArgs& args) {
    // A sound is not worth failing the sender's delivery over: a bad argument is logged.
    const auto arg = args.GetArg(0);
    if (!arg || !arg->IsInt()) {
        Engine::Log::Warning("AudioStatEventTrigger on '" + gameObject().name() + "': event '" + subscribedName_ +
                             "' has no integer argument 0; no sound");
        return;
    }
    const int amount = arg->AsInt();
    // ChooseSound counts 0 as a loss, so zero must leave here: 5 plays positiveSound, -5
    // negativeSound, 0 nothing.
    if (amount == 0) return;
    Engine::SoundRequests::PlaySound(ChooseSound(amount));
}

}  // namespace Zentrova::Framework
