/*
 * Measures 16-bit mono samples and writes them to a WAV file. Lengths come from the sample count
 * and rate, levels are scaled by 32768, and WriteWav puts a 44-byte header before the raw samples.
 */
#include "engine/audio/PcmBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "engine/core/Log.h"

namespace Engine {

float PcmBuffer::Seconds() const {
    // A rate of 0 or less gives 0 instead of a division by zero.
    return sampleRate > 0 ? static_cast<float>(samples.size()) / static_cast<float>(sampleRate) : 0.0f;
}

float PcmBuffer::LoopStartSeconds() const {
    return loopStart >= 0 && sampleRate > 0 ? static_cast<float>(loopStart) / static_cast<float>(sampleRate) : 0.0f;
}

float PcmBuffer::Peak() const {
    int peak = 0;
    // Widened to int first, because 32768, the magnitude of -32768, does not fit in 16 bits.
    for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
    return static_cast<float>(peak) / 32768.0f;
}

float PcmBuffer::Rms(int first, int count) const {
    first = std::clamp(first, 0, Length());
    // A negative count means up to the end. With 100 samples, first 90 and count 20 the range is
    // cut to [90, 100), and the mean is taken over those 10.
    int last = count < 0 ? Length() : std::min(Length(), first + count);
    if (last <= first) return 0.0f;
    double sum = 0.0;
    for (int i = first; i < last; ++i) {
        double v = samples[i] / 32768.0;
        sum += v * v;
    }
    return static_cast<float>(std::sqrt(sum / (last - first)));
}

namespace {

void Put16(std::ofstream& out, uint16_t v) {
    // Low byte first, whatever the machine's order: 0x1234 is written as 34 12.
    char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void Put32(std::ofstream& out, uint32_t v) {
    char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff), static_cast<char>((v >> 16) & 0xff),
                 static_cast<char>(v >> 24)};
    out.write(b, 4);
}

}  // namespace

bool PcmBuffer::WriteWav(const std::filesystem::path& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        Log::Error("Cannot write WAV file '" + path.string() + "'");
        return false;
    }
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own field and the tag before it: 4 for "WAVE", 24 for the
    // format chunk and 8 for the data chunk's header make 36.
    Put32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<uint32_t>(sampleRate));
    // Bytes per second: rate x 2 bytes x 1 channel, so 88200 at 44100 Hz.
    Put32(out, static_cast<uint32_t>(sampleRate) * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, dataBytes);
    // WAV is little-endian, as is every machine this game runs on.
    out.write(reinterpret_cast<const char*>(samples.data()), static_cast<std::streamsize>(dataBytes));
    // Stream errors stick, so this one check covers the header writes as well as the samples.
    if (!out) {
        Log::Error("Failed while writing WAV file '" + path.string() + "'");
        return false;
    }
    return true;
}

}  // namespace Engine
