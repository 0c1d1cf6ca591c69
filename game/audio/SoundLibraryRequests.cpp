/*
 * Forwards each sound request unchanged to the sound library, adding no checks or state of its
 * own; the library must outlive this object, which holds only a reference.
 */
#include "game/audio/SoundLibraryRequests.h"

#include "engine/audio/SoundLibrary.h"

namespace Zentrova::Torvella::Audio {

void SoundLibraryRequests::Play(std::string_view id) {
    library_.Play(id);
}

void SoundLibraryRequests::Stop(std::string_view id) {
    library_.Stop(id);
}

void SoundLibraryRequests::SetPitch(std::string_view id, float pitch) {
    library_.SetPitch(id, pitch);
}

void SoundLibraryRequests::ResetPitch(std::string_view id) {
    library_.ResetPitch(id);
}

}  // namespace Zentrova::Torvella::Audio
