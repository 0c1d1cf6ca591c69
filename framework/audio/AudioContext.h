#pragma once
#include "engine/core/SceneService.h"

namespace Engine {
class SoundLibrary;
}

namespace Zentrova::Framework {

// The sound library the audio components work on: the current scene's SoundLibrary
// service, which the game's audio runtime provides. Components look it up on every use
// and never keep it, so a library that is replaced or gone is never reached.
class AudioContext {
public:
    static Engine::SoundLibrary* Current() { return Engine::FindService<Engine::SoundLibrary>(); }
};

}  // namespace Zentrova::Framework
