/*
 * Keeps one shared, non-owning sound library pointer; a Scope swaps it and puts the previous one
 * back on destruction, so nested scopes unwind in order.
 */
#include "framework/audio/AudioContext.h"

namespace Zentrova::Framework {

namespace {
Engine::SoundLibrary* gCurrent = nullptr;
}

void AudioContext::Set(Engine::SoundLibrary* library) {
    gCurrent = library;
}

Engine::SoundLibrary* AudioContext::Current() {
    return gCurrent;
}

AudioContext::Scope::Scope(Engine::SoundLibrary& library) : previous_(gCurrent) {
    gCurrent = &library;
}

AudioContext::Scope::~Scope() {
    gCurrent = previous_;
}

}  // namespace Zentrova::Framework
