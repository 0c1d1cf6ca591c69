#include "game/audio/AudioSceneObjects.h"

#include "framework/audio/AudioMixerGroupSettingsManager.h"

#include "engine/core/Scene.h"
#include "framework/audio/AudioMixerGroupSettings.h"
#include "game/audio/AudioControllerCustom.h"
#include "game/audio/AudioVolumizer.h"
#include "game/audio/VibrationManager.h"

namespace Zentrova::Torvella::Audio {

AudioSceneObjects CreateAudioObjects(Engine::Scene& scene) {
    AudioSceneObjects objects;
    Engine::GameObject* audio = scene.CreateObject("Audio");
    objects.volumizer = audio->AddComponent<AudioVolumizer>();
    objects.music = audio->AddComponent<AudioControllerCustom>();
    // The switches register with their manager: the scene holds it, rather than
    // it being made on demand with a warning.
    scene.CreateObject("AudioMixerGroupSettingsManager")->AddComponent<Framework::AudioMixerGroupSettingsManager>();
    objects.musicSwitch = scene.CreateObject("Music Switch")->AddComponent<Framework::AudioMixerGroupSettings>("Music");
    objects.sfxSwitch = scene.CreateObject("SFX Switch")->AddComponent<Framework::AudioMixerGroupSettings>("SFX");
    objects.vibration = scene.CreateObject("VibrationManager")->AddComponent<VibrationManager>();
    // Authored on: feedback reaches the platform's haptics and the settings keep the switch.
    objects.vibration->useAndroidVibrationForTesting = true;
    return objects;
}

}  // namespace Zentrova::Torvella::Audio
