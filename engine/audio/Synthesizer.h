#pragma once
#include "engine/audio/MusicDescription.h"
#include "engine/audio/PcmBuffer.h"
#include "engine/audio/SoundDescription.h"

namespace Engine {

// Renders content descriptions to 16-bit mono PCM at 44.1 kHz. Needs no audio
// device and is deterministic: the same description gives the same samples.
class Synthesizer {
public:
    static constexpr int kSampleRate = 44100;

    static PcmBuffer Render(const SoundDescription& sound);
    // The intro then one pass of the loop, with the loop point set; notes that
    // ring past the end of the loop wrap round to its start so it loops seamlessly.
    static PcmBuffer RenderMusic(const MusicDescription& music);

    // Lengths without rendering, for running with no device.
    static int LengthSamples(const SoundDescription& sound);
    static int LengthSamples(const MusicDescription& music);
    static int LoopStartSample(const MusicDescription& music);

    static float MidiToHz(float note);
};

}  // namespace Engine
