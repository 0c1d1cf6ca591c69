#pragma once
#include <string_view>

namespace Engine {

// Haptic feedback requested by kind ("Success", "LightImpact", ...). The
// desktop back-end is plugged in by the app; without one requests do nothing.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void Request(std::string_view kind) = 0;

    static Haptics* Current();
    static void SetCurrent(Haptics* haptics);
    // Forwards to the current back-end, if any.
    static void Vibrate(std::string_view kind);
};

}  // namespace Engine
