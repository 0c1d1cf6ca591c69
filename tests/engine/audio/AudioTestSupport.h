/*
 * Builds minimal sound descriptions and library options for the audio tests, and measures rendered
 * samples. Tone goes through Sound and Layer to a one-layer sine, while the two measuring
 * functions scan neighbouring samples of a range cut off at the buffer's end.
 */
#pragma once
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/audio/PcmBuffer.h"
#include "engine/audio/SoundDescription.h"
#include "engine/audio/SoundLibrary.h"

namespace AudioTest {

// ctest runs with ALSOFT_DRIVERS=null; running the binary by hand should open
// the same output-less device. OpenAL reads this once, at its first call.
inline const bool kNullDriver = [] {
    // The last argument keeps a driver already set in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    return true;
}();

inline Engine::SoundLayer Layer(Engine::Waveform w, float hz) {
    Engine::SoundLayer layer;
    layer.waveform = w;
    // Equal start and end make a steady pitch without a sweep.
    layer.frequency.start = layer.frequency.end = hz;
    return layer;
}

inline Engine::SoundDescription Sound(std::string id, float seconds, Engine::SoundLayer layer) {
    Engine::SoundDescription s;
    s.id = std::move(id);
    s.duration = seconds;
    s.layers = {layer};
    return s;
}

inline Engine::SoundDescription Tone(std::string id, float seconds = 0.3f) {
    return Sound(std::move(id), seconds, Layer(Engine::Waveform::Sine, 440.0f));
}

inline Engine::SoundLibrary::Options Silent() {
    Engine::SoundLibrary::Options o;
    o.openDevice = false;
    return o;
}

inline int ZeroCrossings(const Engine::PcmBuffer& pcm, int first, int count) {
    int n = 0;
    for (int i = first + 1; i < first + count && i < pcm.Length(); ++i)
        n += (pcm.samples[i - 1] < 0) != (pcm.samples[i] < 0);
    return n;
}

inline int MaxStep(const Engine::PcmBuffer& pcm, int first = 0, int count = -1) {
    // A negative count means up to the end.
    int last = count < 0 ? pcm.Length() : std::min(pcm.Length(), first + count);
    int m = 0;
    for (int i = first + 1; i < last; ++i) m = std::max(m, std::abs(pcm.samples[i] - pcm.samples[i - 1]));
    return m;
}

}  // namespace AudioTest
