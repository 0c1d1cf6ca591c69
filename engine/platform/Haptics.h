#pragma once
#include <string_view>

namespace Engine {

// Haptic feedback requested by kind ("Success", "LightImpact", ...). Gameplay and
// menus request it through the scene's Haptics service (the game's vibration
// settings provide it); without one requests do nothing. The device's own haptics are
// the platform's (Platform::HapticFeedback).
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Request(std::string_view kind) = 0;

    // The current scene's service, if any.
    static Haptics* Current();
    // Forwards to it.
    static void Vibrate(std::string_view kind);
};

}  // namespace Engine
