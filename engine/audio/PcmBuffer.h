#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

namespace Engine {

// 16-bit mono PCM, as rendered by the synthesizer and uploaded to the device.
// A looping clip plays [0, loopEnd) once and then repeats [loopStart, loopEnd).
struct PcmBuffer {
    std::vector<int16_t> samples;
    int sampleRate = 44100;
    int loopStart = -1;  // sample index; -1 when the clip has no loop point
    int loopEnd = -1;    // sample index one past the loop; -1 means the end

    int Length() const { return static_cast<int>(samples.size()); }
    float Seconds() const;
    float LoopStartSeconds() const;
    // Largest absolute sample, 0..1.
    float Peak() const;
    // Root mean square over [first, first + count), 0..1; the whole clip by default.
    float Rms(int first = 0, int count = -1) const;

    // Writes a canonical 16-bit mono WAV file. False (and a logged error) on failure.
    bool WriteWav(const std::filesystem::path& path) const;
};

}  // namespace Engine
