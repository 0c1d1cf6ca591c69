#pragma once
#include <atomic>

#include "engine/audio/MusicDescription.h"
#include "engine/audio/PcmBuffer.h"
#include "engine/audio/SoundDescription.h"

namespace Engine {

// Renders content descriptions to 16-bit mono PCM at 44.1 kHz. Needs no audio
// device and is deterministic: the same description gives the same samples.
class Synthesizer {
public:
    static constexpr int kSampleRate = 44100;
    // Part of the key of every cached render: raise it whenever the same
    // description would render different samples (an algorithm or a default changed).
    static constexpr int kVersion = 1;

    // `cancel`, when given and set, ends the render early (between layers or
    // notes) with an empty buffer.
    static PcmBuffer Render(const SoundDescription& sound, const std::atomic<bool>* cancel = nullptr);
    // The intro then one pass of the loop, with the loop point set; notes that
    // ring past the end of the loop wrap round to its start so it loops seamlessly.
    static PcmBuffer RenderMusic(const MusicDescription& music, const std::atomic<bool>* cancel = nullptr);

    // Lengths without rendering, for running with no device.
    static int LengthSamples(const SoundDescription& sound);
    static int LengthSamples(const MusicDescription& music);
    static int LoopStartSample(const MusicDescription& music);

    static float MidiToHz(float note);
};

}  // namespace Engine
