#pragma once
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneService.h"

namespace Zentrova::Framework {

// A stored on/off switch of one mixer group, with a short volume fade between its
// off level and the level the mixer had when the switch was created. The group's
// name N names the mixer parameter N + "Volume" and the stored switch "is" + N + "On"
// (a bool in the save file).
//
// The set-up runs when the component wakes, so author the fields first: pass the group
// to the constructor, or add the component to an inactive object and activate it.
// It works on the mixer of AudioContext::Current(). Only one fade of any group runs at
// a time: starting one stops the others where they are.
class AudioMixerGroupSettings : public Engine::Component {
public:
    AudioMixerGroupSettings() = default;
    explicit AudioMixerGroupSettings(std::string group) : mixerGroup(std::move(group)) {}

    std::string mixerGroup;    // the group's name, e.g. "Music"
    int valueVolumeOn = 0;     // dB; replaced by the mixer's level when created
    int valueVolumeOff = -80;  // dB
    float fadeTransitionLength = 0.5f;
    bool isOn = true;

    // The settings toggle's handler: store the switch and fade to it.
    void ValueChanged(bool newValue);
    // Sets the group's level at once.
    void SetVolume(bool on);
    void FadeVolume(bool on);

    std::string VolumeParameter() const { return mixerGroup + "Volume"; }
    std::string SaveKey() const { return "is" + mixerGroup + "On"; }
    bool IsFading() const;

    // The level of a fade from `from` to `to` after t of `length` seconds: whole dB,
    // never outside the two levels whichever is lower, exactly `to` once t >= length.
    static int FadeLevel(int from, int to, float t, float length);
    // Stops the running fade of whichever group, leaving it where it is.
    static void StopAllFades();

protected:
    void Awake() override;
    void OnDisable() override;

private:
    Engine::Routine Fade(int from, int to);
    void Apply(int level);

    // The one running fade of all groups of a scene.
    struct RunningFade {
        Engine::Weak<AudioMixerGroupSettings> owner;
        Engine::RoutineHandle handle;
    };
    static inline Engine::SceneLocal<RunningFade> runningFade_;
    bool fading_ = false;
    int fadeTarget_ = 0;
};

}  // namespace Zentrova::Framework
