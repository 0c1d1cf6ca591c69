#pragma once
#include <string_view>

#include "engine/platform/SoundRequests.h"

namespace Engine {
class SoundLibrary;
}

namespace Zentrova::Torvella::Audio {

// Turns the sound requests of gameplay and menus into plays of the sound library.
class SoundLibraryRequests : public Engine::SoundRequests {
public:
    explicit SoundLibraryRequests(Engine::SoundLibrary& library) : library_(library) {}

    void Play(std::string_view id) override;
    void Stop(std::string_view id) override;
    void SetPitch(std::string_view id, float pitch) override;
    void ResetPitch(std::string_view id) override;

private:
    Engine::SoundLibrary& library_;
};

}  // namespace Zentrova::Torvella::Audio
