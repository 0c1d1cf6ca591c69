/*
 * Turns the isOn flag into one play request for the matching sound name.
 */
#include "framework/audio/AudioToggleTrigger.h"

#include "engine/platform/SoundRequests.h"

namespace Zentrova::Framework {

void AudioToggleTrigger::PlaySound(bool isOn) {
    Engine::SoundRequests::PlaySound(isOn ? onAudioToTrigger : offAudioToTrigger);
}

}  // namespace Zentrova::Framework
