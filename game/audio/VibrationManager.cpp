/*
 * Converts vibration kinds between text and enum values, and lets a haptic request through only
 * while two flags agree: the platform flag and the player's switch. Start settles the switch,
 * shows it on the toggle's check graphic and stores it; ToggleActive flips it and then repeats the
 * showing and storing. Vibrate just reads both flags, so what it does before Start rests on their
 * initial values.
 */
#include "game/audio/VibrationManager.h"

#include <array>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/storage/Settings.h"
#include "engine/storage/Storage.h"
#include "game/audio/AndroidHapticFeedbackManager.h"

namespace {

// Serves both directions, ParseType by name and KindName by value, so a new enum value needs a row
// here and a larger array size.
constexpr std::array<std::pair<std::string_view, VibrationManager::VibrationType>, 8> kKinds{{
    {"Null", VibrationManager::VibrationType::Null},
    {"Light", VibrationManager::VibrationType::Light},
    {"Medium", VibrationManager::VibrationType::Medium},
    {"Heavy", VibrationManager::VibrationType::Heavy},
    {"Warning", VibrationManager::VibrationType::Warning},
    {"Error", VibrationManager::VibrationType::Error},
    {"Success", VibrationManager::VibrationType::Success},
    {"SelectionChange", VibrationManager::VibrationType::SelectionChange},
}};

}  // namespace

std::optional<VibrationManager::VibrationType> VibrationManager::ParseType(std::string_view kind) {
    // "LightImpact" loses its last six characters and matches "Light". A bare "Impact" is not
    // longer than the suffix, so it stays whole and matches no row. The comparison is
    // case-sensitive.
    constexpr std::string_view kImpact = "Impact";
    if (kind.size() > kImpact.size() && kind.ends_with(kImpact)) kind.remove_suffix(kImpact.size());
    for (const auto& [name, type] : kKinds)
        if (name == kind) return type;
    return std::nullopt;
}

std::string_view VibrationManager::KindName(VibrationType type) {
    for (const auto& [name, t] : kKinds)
        if (t == type) return name;
    return "Unknown";
}

void VibrationManager::Start() {
    if (!useAndroidVibrationForTesting) {
        if (Engine::GameObject* button = vibrationButton.Get()) button->SetActive(false);
        vibrationsActive = false;
    } else {
        Engine::Settings& settings = Engine::Storage::Current().Settings();
        // With no stored value the field keeps its initial setting. Only a stored 1 reads as off;
        // 0 or another number reads as on.
        if (settings.HasKey(vibrationActivatedSaveKey))
            vibrationsActive = settings.GetInt(vibrationActivatedSaveKey) != 1;
    }
    if (Engine::GameObject* check = vibrationToggle.Get()) check->SetActive(vibrationsActive);
    Store();
}

void VibrationManager::OnDestroy() {
    Store();
}

void VibrationManager::Vibrate(VibrationType type) {
    if (vibrationsActive && useAndroidVibrationForTesting) AndroidHapticFeedbackManager::HapticFeedback(type);
}

void VibrationManager::ToggleActive() {
    vibrationsActive = !vibrationsActive;
    if (Engine::GameObject* check = vibrationToggle.Get()) check->SetActive(vibrationsActive);
    Store();
    // Runs after the flip, so switching on gives one heavy pulse as confirmation and switching off
    // stays silent.
    if (vibrationsActive && useAndroidVibrationForTesting)
        AndroidHapticFeedbackManager::HapticFeedback(VibrationType::Heavy);
}

void VibrationManager::Store() {
    // A second manager that never became the instance must not overwrite the switch.
    if (!InstanceExists() || Instance() != this) return;
    Engine::Storage::Current().Settings().SetInt(vibrationActivatedSaveKey, vibrationsActive ? 0 : 1);
}
