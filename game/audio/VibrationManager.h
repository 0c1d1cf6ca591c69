#pragma once
#include <optional>
#include <string_view>

#include "engine/core/Object.h"
#include "framework/utility/Singleton.h"

namespace Engine {
class GameObject;
}

// Decides whether haptic feedback is on and hands each request to the platform
// through AndroidHapticFeedbackManager. Feedback only reaches the platform with
// useAndroidVibrationForTesting set; without it the menu's vibration button is hidden
// and feedback is off from the first frame.
//
// The switch is stored in "vibrationActivatedSaveKey" (1 off, 0 on) each time it
// changes and again when the manager goes, and read back at start when feedback can
// be given, so the player's choice survives a crash and a restart.
class VibrationManager : public Zentrova::Framework::Utility::Singleton<VibrationManager> {
public:
    enum class VibrationType {
        Null = 0,
        Light = 1,
        Medium = 2,
        Heavy = 3,
        Warning = 4,
        Error = 5,
        Success = 6,
        SelectionChange = 7,
    };

    static constexpr std::string_view vibrationActivatedSaveKey = "vibrationActivatedSaveKey";

    Engine::Weak<Engine::GameObject> vibrationButton;
    // The vibration toggle's check graphic: shown exactly while feedback is on.
    Engine::Weak<Engine::GameObject> vibrationToggle;
    bool useAndroidVibrationForTesting = false;
    bool vibrationsActive = true;

    static std::string TypeName() { return "VibrationManager"; }

    void Vibrate(VibrationType type);
    // The vibration toggle's handler.
    void ToggleActive();

    // "Light", "Success", ...; the "<Kind>Impact" spellings too. None for anything else.
    static std::optional<VibrationType> ParseType(std::string_view kind);
    static std::string_view KindName(VibrationType type);

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Store();
};
