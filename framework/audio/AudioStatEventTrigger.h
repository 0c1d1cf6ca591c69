#pragma once
#include <string>

#include "engine/core/Component.h"
#include "framework/events/EventNames.h"

namespace Zentrova::Framework {

namespace Events {
class GameEventArgs;
}

// Answers a statistics event with a sound: a gain (argument 0 above 0) plays
// positiveSound, a loss negativeSound. An event that changes nothing (0) stays
// quiet, so a run without coins does not sound like coins being taken away.
// Subscribes on its first frame; the subscription ends with the component.
class AudioStatEventTrigger : public Engine::Component {
public:
    std::string statEventName = std::string(Events::EventNames::UpdateCurrency);
    std::string positiveSound = "CurrencyReward";
    std::string negativeSound = "CurrencyRemove";

    // negativeSound for 0 or less, else positiveSound.
    const std::string& ChooseSound(int amount) const;
    void OnStatEvent(const Events::GameEventArgs& args);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::string subscribedName_;
};

}  // namespace Zentrova::Framework
