#pragma once
#include <string>

#include "engine/core/Component.h"

namespace Zentrova::Framework {

// A toggle's click sound named after the state being left: turning the toggle on
// plays soundNameOff, turning it off plays soundNameOn.
class PlayAudioToggle : public Engine::Component {
public:
    std::string soundNameOn;
    std::string soundNameOff;

    void PlayToggleSound(bool isOn);
};

}  // namespace Zentrova::Framework
