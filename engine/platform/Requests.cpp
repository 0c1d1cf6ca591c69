#include "engine/platform/Haptics.h"
#include "engine/platform/SoundRequests.h"

namespace Engine {

namespace {
Haptics* gHaptics = nullptr;
SoundRequests* gSounds = nullptr;
}  // namespace

Haptics* Haptics::Current() { return gHaptics; }
void Haptics::SetCurrent(Haptics* haptics) { gHaptics = haptics; }
void Haptics::Vibrate(std::string_view kind) {
    if (gHaptics) gHaptics->Request(kind);
}

SoundRequests* SoundRequests::Current() { return gSounds; }
void SoundRequests::SetCurrent(SoundRequests* player) { gSounds = player; }
void SoundRequests::PlaySound(std::string_view id) {
    if (gSounds) gSounds->Play(id);
}
void SoundRequests::StopSound(std::string_view id) {
    if (gSounds) gSounds->Stop(id);
}
void SoundRequests::SetSoundPitch(std::string_view id, float pitch) {
    if (gSounds) gSounds->SetPitch(id, pitch);
}
void SoundRequests::ResetSoundPitch(std::string_view id) {
    if (gSounds) gSounds->ResetPitch(id);
}

}  // namespace Engine
