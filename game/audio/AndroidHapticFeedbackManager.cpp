#include "game/audio/AndroidHapticFeedbackManager.h"

#include "engine/platform/Haptics.h"

namespace {
// Looked up at each feedback rather than kept by the platform object, so a view
// plugged in late is found and one that is gone is never reached.
Engine::Haptics* gView = nullptr;
}  // namespace

void AndroidHapticFeedbackManager::SetView(Engine::Haptics* view) {
    gView = view;
}

Engine::Haptics* AndroidHapticFeedbackManager::View() {
    return gView;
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
    if (!gView) return false;
    gView->Request(kind);
    return true;
}
