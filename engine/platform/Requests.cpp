/*
 * Lets code ask for vibration and sound through static calls without holding the service. Each
 * call looks the service up anew with FindService and hands its arguments on, and when the lookup
 * finds nothing the request is dropped without a word.
 */
#include "engine/core/SceneService.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/SoundRequests.h"

namespace Engine {

Haptics* Haptics::Current() {
    return FindService<Haptics>();
}
void Haptics::Vibrate(std::string_view kind) {
    if (Haptics* h = Current()) h->Request(kind);
}

SoundRequests* SoundRequests::Current() {
    return FindService<SoundRequests>();
}
void SoundRequests::PlaySound(std::string_view id) {
    if (SoundRequests* s = Current()) s->Play(id);
}
void SoundRequests::StopSound(std::string_view id) {
    if (SoundRequests* s = Current()) s->Stop(id);
}
void SoundRequests::SetSoundPitch(std::string_view id, float pitch) {
    if (SoundRequests* s = Current()) s->SetPitch(id, pitch);
}
void SoundRequests::ResetSoundPitch(std::string_view id) {
    if (SoundRequests* s = Current()) s->ResetPitch(id);
}

}  // namespace Engine
