#pragma once
#include <string_view>

namespace Engine {

// Sounds requested by id from gameplay and menus, through the scene's SoundRequests
// service (the sound library provides it); without one requests do nothing.
class SoundRequests {
public:
    virtual ~SoundRequests() = default;
    virtual void Play(std::string_view id) = 0;
    virtual void Stop(std::string_view id) = 0;
    virtual void SetPitch(std::string_view id, float pitch) = 0;
    virtual void ResetPitch(std::string_view id) = 0;

    // The current scene's service, if any.
    static SoundRequests* Current();
    // Forwarders that do nothing without a player.
    static void PlaySound(std::string_view id);
    static void StopSound(std::string_view id);
    static void SetSoundPitch(std::string_view id, float pitch);
    static void ResetSoundPitch(std::string_view id);
};

}  // namespace Engine
