#pragma once
#include <string>

#include "engine/core/Component.h"

namespace Zentrova::Framework {

// A toggle's click: one sound for switching on, another for switching off.
class AudioToggleTrigger : public Engine::Component {
public:
    std::string onAudioToTrigger = "ToggleOn";
    std::string offAudioToTrigger = "ToggleOff";

    void PlaySound(bool isOn);
};

}  // namespace Zentrova::Framework
