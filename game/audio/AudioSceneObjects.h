#pragma once

namespace Engine {
class Scene;
}
namespace Zentrova::Framework {
class AudioMixerGroupSettings;
}
class VibrationManager;

namespace Zentrova::Torvella::Audio {

class AudioControllerCustom;
class AudioVolumizer;

// The game scene's sound and vibration objects, with the authored defaults.
struct AudioSceneObjects {
    AudioVolumizer* volumizer = nullptr;
    AudioControllerCustom* music = nullptr;
    Framework::AudioMixerGroupSettings* musicSwitch = nullptr;
    Framework::AudioMixerGroupSettings* sfxSwitch = nullptr;
    VibrationManager* vibration = nullptr;
};

// Creates them in `scene` (the scene being built): "Audio" with
// the mute switch and the music player, "Music Switch" and "SFX Switch" for the
// settings screen's toggles, and "VibrationManager". Call it while the scene is built,
// before its first frame, so the switches read the mixer before the music player
// ducks it.
AudioSceneObjects CreateAudioObjects(Engine::Scene& scene);

}  // namespace Zentrova::Torvella::Audio
