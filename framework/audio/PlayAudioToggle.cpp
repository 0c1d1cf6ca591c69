/*
 * Makes one play request per call, picking the name opposite to isOn.
 */
#include "framework/audio/PlayAudioToggle.h"

#include "engine/platform/SoundRequests.h"

namespace Zentrova::Framework {

void PlayAudioToggle::PlayToggleSound(bool isOn) {
    Engine::SoundRequests::PlaySound(isOn ? soundNameOff : soundNameOn);
}

}  // namespace Zentrova::Framework
