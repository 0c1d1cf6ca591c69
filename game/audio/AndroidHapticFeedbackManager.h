#pragma once
#include <memory>
#include <string_view>

#include "game/audio/VibrationManager.h"

namespace Engine {
class Haptics;
}

// The platform end of haptic feedback: performs one feedback on the host's view for
// every kind from Light to SelectionChange (all feel the same) and nothing for Null or
// an unknown value. The view is the haptic feedback of the scene's platform; without a
// platform feedback is not given.
class AndroidHapticFeedbackManager {
public:
    enum class HapticFeedbackConstants { VIRTUAL_KEY = 1 };

    // Whether feedback was given.
    static bool HapticFeedback(VibrationManager::VibrationType type);

    // The view feedback is performed on, or null.
    static Engine::Haptics* View();

    bool performHapticFeedback(HapticFeedbackConstants constant, std::string_view kind) const;

private:
    static AndroidHapticFeedbackManager& Get();
    static inline std::unique_ptr<AndroidHapticFeedbackManager> mHapticFeedbackManager;
};
