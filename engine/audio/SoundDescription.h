#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/EnumNames.h"

namespace Engine {

template <class T>
class Fields;

enum class Waveform { Sine, Square, Triangle, Saw, Noise };
EnumNames<Waveform> FieldEnumNames(Waveform);

// Shapes the progress of a sweep: the frequency always glides in pitch
// (log-frequency), so "Linear" is a constant number of semitones per second.
enum class SweepCurve { Linear, EaseIn, EaseOut, Smooth };
EnumNames<SweepCurve> FieldEnumNames(SweepCurve);

struct FrequencySweep {
    float start = 440.0f;  // Hz
    float end = 440.0f;    // Hz
    SweepCurve curve = SweepCurve::Linear;
    float time = -1.0f;  // seconds to reach `end`; -1 = the whole layer

    static const Fields<FrequencySweep>& AuthoredFields();
};

// Times in seconds, sustain as a level 0..1. The gate closes `release` seconds
// before the layer ends, so every layer fades to exactly zero at its end.
struct Envelope {
    float attack = 0.005f;
    float decay = 0.05f;
    float sustain = 0.7f;
    float release = 0.05f;

    static const Fields<Envelope>& AuthoredFields();
};

struct Vibrato {
    float rate = 0.0f;   // Hz; 0 = off
    float depth = 0.0f;  // semitones
    float delay = 0.0f;  // seconds before it fades in

    static const Fields<Vibrato>& AuthoredFields();
};

// A resonant two-pole filter whose cutoff can glide; cutoff 0 = off.
struct FilterSweep {
    float start = 0.0f;  // Hz
    float end = 0.0f;    // Hz
    float resonance = 0.707f;
    bool Enabled() const { return start > 0.0f; }

    static const Fields<FilterSweep>& AuthoredFields();
};

// A feedback delay over the whole sound; its tail must fit in the duration.
struct Echo {
    float delay = 0.0f;  // seconds; 0 = off
    float feedback = 0.0f;
    float mix = 0.0f;

    static const Fields<Echo>& AuthoredFields();
};

// One oscillator with its envelope and filters.
struct SoundLayer {
    Waveform waveform = Waveform::Sine;
    // Noise without a frequency is white; with one it is held at that rate.
    bool hasFrequency = true;
    FrequencySweep frequency;
    float duty = 0.5f;    // square waves only
    float detune = 0.0f;  // cents of a second oscillator mixed in; 0 = one oscillator
    Envelope envelope;
    float volume = 1.0f;
    float delay = 0.0f;      // seconds after the sound starts
    float duration = -1.0f;  // seconds; -1 = until the sound ends
    Vibrato vibrato;
    FilterSweep lowPass;
    FilterSweep highPass;

    static const Fields<SoundLayer>& AuthoredFields();
};

// A sound effect as authored in content/sounds.
struct SoundDescription {
    std::string id;
    std::string category = "SFX";  // for category volume (ducking and the like)
    std::string group = "SFX";     // mixer group
    float duration = 0.3f;         // seconds
    float volume = 1.0f;           // gain of the clip when played
    float pitch = 1.0f;            // playback pitch before any modification
    // Semitones added on the n-th play since the last pitch reset (the last entry
    // holds); this is how a streak sound climbs.
    std::vector<float> pitchSteps;
    int maxVoices = 4;  // plays beyond this restart the oldest voice of the sound
    bool loop = false;  // plays until stopped
    Echo echo;
    uint32_t seed = 0;  // noise seed; 0 = derived from the id
    std::vector<SoundLayer> layers;

    static const Fields<SoundDescription>& AuthoredFields();
};

}  // namespace Engine
