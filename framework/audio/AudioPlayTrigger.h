#pragma once
#include <string>

#include "engine/core/Component.h"

namespace Zentrova::Framework {

// Plays one sound from a button, from its own pitch (a pitch climbing with a streak
// starts again).
class AudioPlayTrigger : public Engine::Component {
public:
    std::string audioID;

    void PlaySound();
};

}  // namespace Zentrova::Framework
