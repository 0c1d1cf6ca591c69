/*
 * Sends two requests for the same audioID, the pitch reset before the play.
 */
#include "framework/audio/AudioPlayTrigger.h"

#include "engine/platform/SoundRequests.h"

namespace Zentrova::Framework {

void AudioPlayTrigger::PlaySound() {
    Engine::SoundRequests::ResetSoundPitch(audioID);
    Engine::SoundRequests::PlaySound(audioID);
}

}  // namespace Zentrova::Framework
