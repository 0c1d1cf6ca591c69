#pragma once

namespace Engine {
class SoundLibrary;
}

namespace Zentrova::Framework {

// The sound library the audio components work on. The game's audio start-up makes
// its library current and clears it before the library goes; tests use Scope.
// Components look it up on every use and never keep it, so a library that is
// replaced or gone is never reached through a stale pointer.
class AudioContext {
public:
    static void Set(Engine::SoundLibrary* library);
    static void Clear() { Set(nullptr); }
    static Engine::SoundLibrary* Current();

    // Makes a library current for its lifetime, then restores the previous one.
    class Scope {
    public:
        explicit Scope(Engine::SoundLibrary& library);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Engine::SoundLibrary* previous_;
    };
};

}  // namespace Zentrova::Framework
