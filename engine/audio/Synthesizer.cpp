/*
 * Turns descriptions of sounds and music into 16-bit PCM. Both routes share two steps: RenderLayer
 * adds one enveloped, filtered layer to a float mix, and Finish fades, limits and converts that
 * mix. A sound renders its layers in turn and then adds its echo; music is first expanded into
 * note events, which are rendered into a circular loop on several threads and joined behind an
 * optional intro. Noise seeds come from the description and the position of a layer or note, so
 * changing the order in which notes are numbered changes the samples.
 */
#include "engine/audio/Synthesizer.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <span>
#include <string_view>
#include <thread>

namespace Engine {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr float kRate = static_cast<float>(Synthesizer::kSampleRate);
// Shorter edges than these click audibly.
constexpr float kMinAttack = 0.002f;
constexpr float kMinRelease = 0.005f;
// Rendered clips keep a little headroom below full scale.
constexpr float kPeakLimit = 0.95f;
// Sweeps, vibrato and filter glides update this often (samples): 0.36 ms.
constexpr int kControlRate = 16;
constexpr float kUnisonRatio[1] = {1.0f};
constexpr std::span<const float> kUnison(kUnisonRatio);

// A null pointer means the render cannot be cancelled. Relaxed order is enough because the flag
// does not publish any other data.
bool Cancelled(const std::atomic<bool>* cancel) {
    return cancel && cancel->load(std::memory_order_relaxed);
}

// FNV-1a, written out because std::hash may differ between libraries, and a clip without a seed of
// its own should sound the same everywhere.
uint32_t HashId(std::string_view s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

struct Rng {
    uint32_t state;
    // Xorshift never leaves a state of zero, so a zero seed is replaced.
    explicit Rng(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    // Uniform in [-1, 1).
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The top 24 bits fit a float exactly. State 0 would map to -1, and the largest value,
        // 16777215, to just under 1.
        return static_cast<float>(state >> 8) * (2.0f / 16777216.0f) - 1.0f;
    }
};

// Correction for a step at phase 0, spread over one sample on either side of it; dt is the phase
// advance per sample. It runs from 0 down to -1 just after the step and from 0 up to 1 just before
// it, and is zero elsewhere. Subtracted from a falling edge or added to a rising one, it brings
// the wave to the middle of the jump.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// One period of a sine, read with linear interpolation: far cheaper than
// std::sin per sample and clean to about -90 dB.
constexpr int kSineTableSize = 4096;
const float* SineTable() {
    static const std::vector<float> table = [] {
        // One entry more than the period, so that interpolating from the last index, 4095, can
        // read its right-hand neighbour without a wrap test.
        std::vector<float> t(kSineTableSize + 1);
        for (int i = 0; i <= kSineTableSize; ++i) t[i] = static_cast<float>(std::sin(kTwoPi * i / kSineTableSize));
        return t;
    }();
    return table.data();
}

// The phase must lie in [0, 1); nothing here wraps it, and a phase of 1 would read past the table.
float Sine(double phase) {
    const double x = phase * kSineTableSize;
    const int i = static_cast<int>(x);
    const float frac = static_cast<float>(x - i);
    const float* t = SineTable();
    return t[i] + (t[i + 1] - t[i]) * frac;
}

float Oscillate(Waveform w, double phase, double dt, float duty) {
    switch (w) {
        case Waveform::Sine:
            return Sine(phase);
        case Waveform::Saw:
            return static_cast<float>(2.0 * phase - 1.0 - PolyBlep(phase, dt));
        case Waveform::Square: {
            // Band-limited edges keep square and saw from sounding harsh.
            double v = phase < duty ? 1.0 : -1.0;
            // Phase measured from the falling edge, so the same correction serves both edges. With
            // a duty of 0.25, phase 0.25 gives 1.0, which wraps to 0: the edge itself.
            double fall = phase + 1.0 - duty;
            if (fall >= 1.0) fall -= 1.0;
            v += PolyBlep(phase, dt);
            v -= PolyBlep(fall, dt);
            return static_cast<float>(v);
        }
        case Waveform::Triangle: {
            // Starts at zero and rises, like the sine.
            double p = phase + 0.75;
            // At phase 0, p is 0.75 and the result 0; at phase 0.25, p wraps to 0 and the result
            // is the peak, 1.
            if (p >= 1.0) p -= 1.0;
            return static_cast<float>(4.0 * std::fabs(p - 0.5) - 1.0);
        }
        case Waveform::Noise:
            return 0.0f;
    }
    return 0.0f;
}

// Maps progress from 0 to 1 onto a curve with the same end points, so the choice of curve changes
// how a sweep travels but not where it starts or ends. Halfway, EaseIn gives 0.25 and EaseOut
// 0.75.
float Shape(SweepCurve c, float x) {
    switch (c) {
        case SweepCurve::Linear:
            return x;
        case SweepCurve::EaseIn:
            return x * x;
        case SweepCurve::EaseOut:
            return 1.0f - (1.0f - x) * (1.0f - x);
        case SweepCurve::Smooth:
            return x * x * (3.0f - 2.0f * x);
    }
    return x;
}

// Transposed direct form II biquad, cookbook low- and high-pass.
class Biquad {
public:
    // Replaces the coefficients but leaves the delay state z1_ and z2_ alone, so a sweep can call
    // it in the middle of a layer without restarting the filter.
    void Set(bool highPass, float cutoff, float q) {
        // The cutoff has to stay below half the sample rate for the formulas to give a usable
        // filter, and q must not reach zero because alpha divides by it.
        cutoff = std::clamp(cutoff, 20.0f, kRate * 0.45f);
        q = std::max(q, 0.1f);
        double w = kTwoPi * cutoff / kRate;
        double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
        double a0 = 1.0 + alpha;
        if (highPass) {
            b0_ = (1.0 + cw) / 2.0 / a0;
            b1_ = -(1.0 + cw) / a0;
        } else {
            b0_ = (1.0 - cw) / 2.0 / a0;
            b1_ = (1.0 - cw) / a0;
        }
        b2_ = b0_;
        a1_ = -2.0 * cw / a0;
        a2_ = (1.0 - alpha) / a0;
    }
    float Process(float x) {
        double y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return static_cast<float>(y);
    }

private:
    double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// Level over the life of a layer: a linear attack, a squared decay to the sustain level, and a
// release timed backwards so that it finishes exactly at the duration.
class EnvelopeShape {
public:
    EnvelopeShape(const Envelope& e, float duration) : duration_(duration) {
        attack_ = std::max(e.attack, kMinAttack);
        release_ = std::max(e.release, kMinRelease);
        // A layer shorter than its edges keeps their proportions.
        float edges = attack_ + release_;
        // An attack of 0.03 and a release of 0.01 in a layer of 0.02 s are halved to 0.015 and
        // 0.005, which leaves no room for a hold between them.
        if (edges > duration) {
            attack_ *= duration / edges;
            release_ *= duration / edges;
        }
        decay_ = std::max(e.decay, 0.0f);
        sustain_ = std::clamp(e.sustain, 0.0f, 1.0f);
        gateEnd_ = duration - release_;
        // The level reached when the release begins, which may be partway through the decay.
        // Starting from it rather than from the sustain level avoids a jump. Gate reads the
        // attack, decay and sustain fields, so they must be set before this.
        releaseFrom_ = Gate(gateEnd_);
    }
    float At(float t) const {
        if (t >= duration_) return 0.0f;
        if (t < gateEnd_) return Gate(t);
        float x = (t - gateEnd_) / release_;
        // Squared, so halfway through the release a quarter of the level is left.
        return releaseFrom_ * (1.0f - x) * (1.0f - x);
    }

private:
    float Gate(float t) const {
        if (t < attack_) return t / attack_;
        t -= attack_;
        if (t < decay_) {
            float x = 1.0f - t / decay_;
            return sustain_ + (1.0f - sustain_) * x * x;
        }
        return sustain_;
    }
    float duration_, attack_, decay_, sustain_, release_, gateEnd_, releaseFrom_;
};

// Adds one layer of `length` samples into `out` from `start`. With `wrap` the
// writes run round the buffer (a music loop); otherwise they stop at its end.
// `ratios` are the pitches sounded together (a chord) as multiples of the
// layer's frequency; they share one envelope and one filter, which for a
// linear filter is the same as rendering each alone, at a fraction of the cost.
void RenderLayer(const SoundLayer& layer, int start, int length, float gain, uint32_t seed, std::vector<float>& out,
                 bool wrap, std::span<const float> ratios = kUnison) {
    const int size = static_cast<int>(out.size());
    if (length <= 0 || size == 0 || start < 0) return;
    // Taken before the length is cut to the buffer below, so envelope and sweeps follow the length
    // asked for. A caller that needs the release to fit must shorten the length itself.
    const float seconds = length / kRate;
    Rng rng(seed);
    EnvelopeShape env(layer.envelope, seconds);

    const bool noise = layer.waveform == Waveform::Noise;
    const float f0 = std::max(layer.frequency.start, 1.0f);
    const float f1 = std::max(layer.frequency.end, 1.0f);
    // Sweeps move by ratio, not by difference, so equal times cover equal musical intervals:
    // halfway along a linear sweep from 100 to 400 Hz the pitch is 200 Hz, not 250. The floor of 1
    // Hz above keeps the logarithm finite.
    const float logSweep = std::log(f1 / f0);
    const float sweepTime = layer.frequency.time > 0.0f ? layer.frequency.time : seconds;
    const bool vibrato = layer.vibrato.rate > 0.0f && layer.vibrato.depth != 0.0f;

    struct Oscillator {
        double phase = 0.0;
        double ratio = 1.0;
        double dt = 0.0;
    };
    std::vector<Oscillator> oscillators;
    // Detune is in cents, 1200 to the octave. Each ratio gets a second oscillator at this offset,
    // so a detuned chord of three notes runs six.
    const double detuneRatio = std::exp2(layer.detune / 1200.0);
    for (float r : ratios) {
        oscillators.push_back({0.0, r, 0.0});
        if (layer.detune != 0.0f) oscillators.push_back({0.0, r * detuneRatio, 0.0});
    }
    // A detuned pair sums to the level of one oscillator.
    const float oscillatorWeight = layer.detune != 0.0f ? 0.5f : 1.0f;

    Biquad lp, hp;
    const bool lpOn = layer.lowPass.Enabled(), hpOn = layer.highPass.Enabled();
    const bool filterSweeps = (lpOn && layer.lowPass.end > 0.0f && layer.lowPass.end != layer.lowPass.start) ||
                              (hpOn && layer.highPass.end > 0.0f && layer.highPass.end != layer.highPass.start);
    // The cutoff also moves by ratio, over the whole layer rather than the time of the pitch
    // sweep: from 200 to 800 Hz it passes 400 halfway. An end of zero or less means a fixed
    // cutoff.
    auto cutoffAt = [seconds](const FilterSweep& f, float t) {
        if (f.end <= 0.0f || f.end == f.start) return f.start;
        return f.start * std::pow(f.end / f.start, std::min(1.0f, t / seconds));
    };
    if (lpOn) lp.Set(false, layer.lowPass.start, layer.lowPass.resonance);
    if (hpOn) hp.Set(true, layer.highPass.start, layer.highPass.resonance);

    double noisePhase = 0.0, noiseDt = 0.0;
    float held = rng.Next();
    const float amp = gain * layer.volume;
    if (!wrap) length = std::min(length, size - start);
    // A wrapped start is folded into the buffer because rounding can place it at the very end. A
    // wrapped layer may be longer than the loop; it then goes round again and adds to its own
    // earlier samples.
    int index = wrap ? start % size : start;
    for (int i = 0; i < length; ++i, ++index) {
        if (index == size) index = 0;
        const float t = i / kRate;

        // Pitch moves at control rate: every few samples is far below hearing.
        if (i % kControlRate == 0) {
            float f = f0;
            if (logSweep != 0.0f)
                f = f0 * std::exp(logSweep * Shape(layer.frequency.curve, std::min(1.0f, t / sweepTime)));
            if (vibrato && t > layer.vibrato.delay) {
                float vt = t - layer.vibrato.delay;
                // Vibrato depth, in semitones, grows over the first 0.1 s after the delay, so the
                // pitch does not jump when it sets in.
                float ramp = std::min(1.0f, vt / 0.1f);
                f *= std::exp2(layer.vibrato.depth * ramp * Sine(std::fmod(layer.vibrato.rate * vt, 1.0f)) / 12.0f);
            }
            const double base = static_cast<double>(f) / kRate;
            // Half a cycle per sample is the highest pitch that can be represented. The cap also
            // guarantees that one subtraction is enough to bring a phase back below 1.
            noiseDt = std::min(base, 0.5);
            for (Oscillator& o : oscillators) o.dt = std::min(base * o.ratio, 0.5);
            if (filterSweeps) {
                if (lpOn) lp.Set(false, cutoffAt(layer.lowPass, t), layer.lowPass.resonance);
                if (hpOn) hp.Set(true, cutoffAt(layer.highPass, t), layer.highPass.resonance);
            }
        }

        float v = 0.0f;
        if (noise) {
            // Pitched noise holds each random value for a full period: a noiseDt of 0.25 draws a
            // new one every four samples. Without a frequency every sample is fresh, which is
            // white noise.
            if (layer.hasFrequency) {
                noisePhase += noiseDt;
                if (noisePhase >= 1.0) {
                    noisePhase -= 1.0;
                    held = rng.Next();
                }
                v = held;
            } else {
                v = rng.Next();
            }
        } else {
            for (Oscillator& o : oscillators) {
                v += Oscillate(layer.waveform, o.phase, o.dt, layer.duty);
                o.phase += o.dt;
                if (o.phase >= 1.0) o.phase -= 1.0;
            }
            v *= oscillatorWeight;
        }

        if (lpOn) v = lp.Process(v);
        if (hpOn) v = hp.Process(v);

        // Filter first, envelope last: the layer then ends on exactly zero.
        out[index] += v * env.At(t) * amp;
    }
}

// Order matters here: the peak is measured after the fades, so a loud edge that they remove does
// not turn the whole clip down.
void Finish(std::vector<float>& mix, PcmBuffer& pcm, int fadeIn, int fadeOut) {
    const int n = static_cast<int>(mix.size());
    // A last guard against clicks from echo tails cut at the end.
    fadeIn = std::min(fadeIn, n / 2);
    fadeOut = std::min(fadeOut, n / 2);
    for (int i = 0; i < fadeIn; ++i) mix[i] *= static_cast<float>(i) / fadeIn;
    for (int i = 0; i < fadeOut; ++i) mix[n - 1 - i] *= static_cast<float>(i) / fadeOut;

    float peak = 0.0f;
    for (float v : mix) peak = std::max(peak, std::fabs(v));
    // Only ever turns down: a peak of 1.9 halves the clip, while one of 0.5 is left alone, so
    // quiet clips keep their intended level.
    const float scale = peak > kPeakLimit ? kPeakLimit / peak : 1.0f;
    pcm.sampleRate = Synthesizer::kSampleRate;
    pcm.samples.resize(n);
    for (int i = 0; i < n; ++i)
        pcm.samples[i] = static_cast<int16_t>(std::lrint(std::clamp(mix[i] * scale, -1.0f, 1.0f) * 32767.0f));
}

// Content is checked on load; this also keeps a wild value from code (NaN,
// hours) from asking for absurd buffers.
int Samples(float seconds) {
    constexpr float kLongest = 600.0f;
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up as
    // zero.
    if (!(seconds > 0.0f)) return 0;
    return static_cast<int>(std::lround(std::min(seconds, kLongest) * kRate));
}

}  // namespace

// Note 69 is 440 Hz, and twelve notes double it: 81 gives 880 Hz.
float Synthesizer::MidiToHz(float note) {
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

// At least one sample, so the mix is never empty. Render sizes its mix with this, and the renderer
// passes the same value to the cache as the expected length; the two must stay in step.
int Synthesizer::LengthSamples(const SoundDescription& sound) {
    return std::max(1, Samples(sound.duration));
}

PcmBuffer Synthesizer::Render(const SoundDescription& sound, const std::atomic<bool>* cancel) {
    const int n = LengthSamples(sound);
    std::vector<float> mix(n, 0.0f);
    // A seed of zero means none was chosen. The offset per layer below keeps two noise layers of
    // one sound from being identical.
    const uint32_t seed = sound.seed ? sound.seed : HashId(sound.id);
    for (size_t li = 0; li < sound.layers.size() && !Cancelled(cancel); ++li) {
        const SoundLayer& layer = sound.layers[li];
        const int start = Samples(layer.delay);
        if (start >= n) continue;
        // A layer without a duration lasts to the end of the sound. Cutting the length here,
        // before rendering, puts the release inside the clip.
        int length = layer.duration > 0.0f ? Samples(layer.duration) : n - start;
        length = std::min(length, n - start);
        RenderLayer(layer, start, length, 1.0f, seed + static_cast<uint32_t>(li) * 7919u, mix, false);
    }
    if (Cancelled(cancel)) return {};
    if (sound.echo.delay > 0.0f && sound.echo.mix > 0.0f) {
        // The delay must be at least one sample, since the loop below reads wet values it has
        // already written.
        const int d = std::max(1, Samples(sound.echo.delay));
        const float feedback = std::clamp(sound.echo.feedback, 0.0f, 0.95f);
        std::vector<float> wet(n, 0.0f);
        // Each repeat feeds the next: with a feedback of 0.5, a click at sample 0 returns at d
        // with level 1, at 2d with 0.5 and at 3d with 0.25. The cap of 0.95 makes the repeats die
        // away.
        for (int i = d; i < n; ++i) wet[i] = mix[i - d] + feedback * wet[i - d];
        for (int i = 0; i < n; ++i) mix[i] += sound.echo.mix * wet[i];
    }
    PcmBuffer pcm;
    Finish(mix, pcm, Samples(0.001f), Samples(0.004f));
    if (sound.loop) {
        pcm.loopStart = 0;
        pcm.loopEnd = pcm.Length();
    }
    return pcm;
}

int Synthesizer::LoopStartSample(const MusicDescription& music) {
    return Samples(music.loopStart);
}

namespace {

// At a tempo of 120 with 4 steps per beat, a step lasts 60 / 120 / 4 = 0.125 s. The lower bounds
// keep zero or negative settings from dividing by zero.
float StepSeconds(const MusicDescription& m) {
    return 60.0f / std::max(m.tempo, 1.0f) / static_cast<float>(std::max(m.stepsPerBeat, 1));
}

int LoopSamples(const MusicDescription& m) {
    const int steps = std::max(m.bars, 1) * std::max(m.beatsPerBar, 1) * std::max(m.stepsPerBeat, 1);
    // Rounded once for the whole loop. Rounding each step and adding them up would let the error
    // grow with the number of bars.
    return std::max(1, Samples(steps * StepSeconds(m)));
}

// The envelope places its release at the end of the layer, so adding the release time here makes
// it begin as the gate closes.
float NoteSeconds(const SoundLayer& instrument, float gate) {
    return gate + std::max(instrument.envelope.release, kMinRelease);
}

// Works on a copy, as one instrument serves many notes. Equal start and end frequencies cancel any
// pitch sweep the instrument has, and hasFrequency makes a noise instrument follow the note.
SoundLayer Pitched(const SoundLayer& instrument, int note) {
    SoundLayer layer = instrument;
    layer.hasFrequency = true;
    layer.frequency.start = layer.frequency.end = Synthesizer::MidiToHz(static_cast<float>(note));
    layer.frequency.time = -1.0f;
    layer.delay = 0.0f;
    return layer;
}

// One note ready to render, independent of the others, so that any thread can take it. The ratios
// are relative to the frequency in the layer.
struct NoteEvent {
    SoundLayer layer;
    int start;
    int length;
    float gain;
    uint32_t seed;
    std::vector<float> ratios;
};

// Renders notes into a loop of `size` samples, wrapping round its end. The
// notes are dealt, longest first, into a fixed number of parts that render in
// parallel and are summed in order, so the samples never depend on the machine.
std::vector<float> RenderEvents(const std::vector<NoteEvent>& events, int size, const std::atomic<bool>* cancel) {
    constexpr size_t kParts = 4;
    // Estimated cost: samples times pitches sounded together.
    auto weight = [&](size_t i) { return static_cast<double>(events[i].length) * events[i].ratios.size(); };
    std::vector<size_t> order(events.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](size_t a, size_t b) { return weight(a) != weight(b) ? weight(a) > weight(b) : a < b; });
    std::vector<std::vector<size_t>> parts(kParts);
    std::vector<double> load(kParts, 0.0);
    for (size_t i : order) {
        // Each note goes to the part with the least work so far: weights 8, 6, 5, 4 and 3 give
        // loads of 8, 6, 5 and 7.
        const size_t p = std::min_element(load.begin(), load.end()) - load.begin();
        parts[p].push_back(i);
        load[p] += weight(i);
    }
    std::vector<std::vector<float>> buffers(kParts);
    std::atomic<size_t> next{0};
    // Every part has a buffer of its own, so threads share only the counter that hands out part
    // numbers.
    auto work = [&] {
        for (size_t p = next++; p < kParts; p = next++) {
            buffers[p].assign(size, 0.0f);
            for (size_t i : parts[p]) {
                if (Cancelled(cancel)) return;
                const NoteEvent& e = events[i];
                RenderLayer(e.layer, e.start, e.length, e.gain, e.seed, buffers[p], true, e.ratios);
            }
        }
    };
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kParts);
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too.
    for (size_t t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
    // Runs in part order, not in order of completion: float addition rounds differently when the
    // order changes.
    for (size_t p = 1; p < kParts; ++p)
        for (int i = 0; i < size; ++i) buffers[0][i] += buffers[p][i];
    return std::move(buffers[0]);
}

}  // namespace

int Synthesizer::LengthSamples(const MusicDescription& music) {
    return LoopStartSample(music) + LoopSamples(music);
}

PcmBuffer Synthesizer::RenderMusic(const MusicDescription& music, const std::atomic<bool>* cancel) {
    const int introLength = LoopStartSample(music);
    const int loopLength = LoopSamples(music);
    const float stepSec = StepSeconds(music);
    const int stepsPerBar = std::max(music.beatsPerBar, 1) * std::max(music.stepsPerBeat, 1);
    const int bars = std::max(music.bars, 1);
    const uint32_t seed = HashId(music.id);

    // The score becomes a list of notes first; rendering them is the slow part
    // and runs on a few threads below.
    std::vector<NoteEvent> events;
    // Numbers the notes across all tracks and the intro, so each has its own seed and repeated
    // noise hits differ.
    uint32_t noteCount = 0;
    for (const MusicTrack& track : music.tracks) {
        if (track.pattern.empty()) continue;
        const int patternSize = static_cast<int>(track.pattern.size());
        for (int bar = 0; bar < bars; ++bar) {
            // A mask shorter than the piece repeats: "10" plays bars 0 and 2 and mutes 1 and 3.
            // Chords repeat in the same way.
            if (!track.barMask.empty() && track.barMask[bar % track.barMask.size()] == '0') continue;
            std::vector<int> chord;
            if (!music.chords.empty()) chord = music.chords[bar % music.chords.size()];
            // Bass takes the first note as the lowest, and the arpeggio orders count on rising
            // pitch.
            std::sort(chord.begin(), chord.end());
            if (track.role != MusicRole::Hit && chord.empty()) continue;
            // Restarts with each bar, so every bar begins its arpeggio at the same end of the
            // chord.
            int arpIndex = 0;
            for (int step = 0; step < stepsPerBar; ++step) {
                const int globalStep = bar * stepsPerBar + step;
                // The pattern runs on across bar lines: one of 12 steps in bars of 16 starts the
                // second bar at its step 4.
                const char c = track.pattern[globalStep % patternSize];
                if (c != 'x' && c != 'o') continue;
                const float velocity = c == 'x' ? 1.0f : 0.55f;
                float steps = track.length;
                if (steps <= 0.0f) {
                    // Held until the next hit of the pattern.
                    steps = 1.0f;
                    // In "x..o" the first note lasts 3 steps. Only dots extend a note, and the
                    // pattern's size is the limit, so a lone hit cannot search forever.
                    while (steps < patternSize &&
                           track.pattern[(globalStep + static_cast<int>(steps)) % patternSize] == '.')
                        steps += 1.0f;
                }
                // Computed from the start of the piece, so rounding does not build up from note to
                // note.
                const int start = Samples(globalStep * stepSec);
                const uint32_t noteSeed = seed + (++noteCount) * 2654435761u;
                if (track.role == MusicRole::Hit) {
                    const Envelope& e = track.instrument.envelope;
                    // A hit ignores the track's note length: it lasts for the instrument's own
                    // duration or, failing that, just long enough for its envelope.
                    float seconds = track.instrument.duration > 0.0f
                                        ? track.instrument.duration
                                        : e.attack + e.decay + std::max(e.release, kMinRelease);
                    events.push_back({track.instrument, start, Samples(seconds), velocity, noteSeed, {1.0f}});
                    continue;
                }
                std::vector<int> notes;
                const int n = static_cast<int>(chord.size());
                switch (track.role) {
                    case MusicRole::Chord:
                        notes = chord;
                        break;
                    case MusicRole::Bass:
                        notes = {chord.front()};
                        break;
                    case MusicRole::Arp: {
                        int i = arpIndex++;
                        int pick = 0;
                        if (track.order == ArpOrder::Up)
                            pick = i % n;
                        else if (track.order == ArpOrder::Down)
                            pick = n - 1 - i % n;
                        else if (n > 1) {
                            // Up and back without repeating the end notes: three notes have a
                            // period of 4 and are picked 0, 1, 2, 1. A single note would make the
                            // period zero, hence the test for n > 1.
                            int period = 2 * n - 2;
                            int k = i % period;
                            pick = k < n ? k : period - k;
                        }
                        notes = {chord[pick]};
                        break;
                    }
                    case MusicRole::Hit:
                        break;
                }
                const int length = Samples(NoteSeconds(track.instrument, steps * stepSec));
                const int root = notes.front() + 12 * track.octave;
                std::vector<float> ratios;
                // Relative to the lowest note, which sets the frequency of the layer: 60, 64, 67
                // become about 1, 1.26 and 1.5. The octave shift is already in the root and must
                // not be added here.
                for (int note : notes) ratios.push_back(std::exp2(static_cast<float>(note - notes.front()) / 12.0f));
                events.push_back(
                    {Pitched(track.instrument, root), start, length, velocity, noteSeed, std::move(ratios)});
            }
        }
    }
    std::vector<float> loop = RenderEvents(events, loopLength, cancel);
    if (Cancelled(cancel)) return {};

    std::vector<float> mix(introLength, 0.0f);
    const MusicTrack* introTrack = nullptr;
    // There is no early exit, so the last track with a matching name wins. Without a match the
    // intro stays silent but keeps its length.
    for (const MusicTrack& t : music.tracks)
        if (t.name == music.introTrack) introTrack = &t;
    if (introTrack && introLength > 0) {
        const float beatSec = 60.0f / std::max(music.tempo, 1.0f);
        for (const MusicNote& note : music.intro) {
            const int start = Samples(note.beat * beatSec);
            if (start >= introLength) continue;
            // Intro notes end by the loop point: the loop must not carry them.
            int length = Samples(NoteSeconds(introTrack->instrument, note.length * beatSec));
            // Shortened before rendering, so the envelope closes within the intro instead of being
            // cut off.
            length = std::min(length, introLength - start);
            RenderLayer(Pitched(introTrack->instrument, note.note), start, length, note.velocity,
                        seed + (++noteCount) * 2654435761u, mix, false);
        }
    }
    // Joined before Finish so that intro and loop are scaled by the same factor; separate scaling
    // could make the level jump at the loop point. Note tails wrapped round the loop's end are
    // already present in its first pass.
    mix.insert(mix.end(), loop.begin(), loop.end());

    PcmBuffer pcm;
    // No edge fades: the end runs straight into the loop point.
    Finish(mix, pcm, introLength > 0 ? Samples(0.002f) : 0, 0);
    pcm.loopStart = introLength;
    pcm.loopEnd = pcm.Length();
    return pcm;
}

}  // namespace Engine
