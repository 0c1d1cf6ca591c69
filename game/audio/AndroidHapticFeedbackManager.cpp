#include "game/audio/AndroidHapticFeedbackManager.h"

#include "engine/core/SceneService.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Platform.h"

// Looked up at each feedback rather than kept by the platform object, so a scene
// without a platform gives none and a platform that is gone is never reached.
Engine::Haptics* AndroidHapticFeedbackManager::View() {
    Engine::Platform* platform = Engine::FindService<Engine::Platform>();
    return platform ? &platform->HapticFeedback() : nullptr;
}

AndroidHapticFeedbackManager& AndroidHapticFeedbackManager::Get() {
    if (!mHapticFeedbackManager) mHapticFeedbackManager = std::make_unique<AndroidHapticFeedbackManager>();
    return *mHapticFeedbackManager;
}

bool AndroidHapticFeedbackManager::HapticFeedback(VibrationManager::VibrationType type) {
    const int value = static_cast<int>(type);
    if (value < 1 || value > 7) return false;
    return Get().performHapticFeedback(HapticFeedbackConstants::VIRTUAL_KEY, VibrationManager::KindName(type));
}

bool AndroidHapticFeedbackManager::performHapticFeedback(HapticFeedbackConstants, std::string_view kind) const {
    Engine::Haptics* view = View();
    if (!view) return false;
    view->Request(kind);
    return true;
}
