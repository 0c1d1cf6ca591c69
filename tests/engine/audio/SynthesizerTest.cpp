#include "engine/audio/Synthesizer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "tests/engine/audio/AudioTestSupport.h"

using namespace Engine;
using AudioTest::Layer;
using AudioTest::MaxStep;
using AudioTest::Sound;
using AudioTest::ZeroCrossings;

namespace {

constexpr int kRate = Synthesizer::kSampleRate;

// The largest sample-to-sample step a clean sine of this frequency and level can make.
int SineStepLimit(float hz, float peak) {
    return static_cast<int>(2.0 * std::numbers::pi * hz / kRate * peak * 32767.0 * 1.15) + 4;
}

double MeanAbsStep(const PcmBuffer& pcm) {
    double sum = 0.0;
    for (int i = 1; i < pcm.Length(); ++i) sum += std::abs(pcm.samples[i] - pcm.samples[i - 1]);
    return sum / pcm.Length();
}

}  // namespace

TEST(SynthesizerTest, EveryWaveformRendersAudibleClickFreePcm) {
    const Waveform waveforms[] = {Waveform::Sine, Waveform::Square, Waveform::Triangle, Waveform::Saw, Waveform::Noise};
    for (Waveform w : waveforms) {
        SoundLayer layer = Layer(w, 330.0f);
        layer.envelope = {0.01f, 0.05f, 0.8f, 0.05f};
        PcmBuffer pcm = Synthesizer::Render(Sound("w", 0.25f, layer));
        SCOPED_TRACE(static_cast<int>(w));
        EXPECT_EQ(pcm.sampleRate, kRate);
        EXPECT_EQ(pcm.Length(), 11025);
        EXPECT_GT(pcm.Rms(), 0.1f);
        EXPECT_LE(pcm.Peak(), 0.951f);
        // The envelope opens from and closes to silence: the first and last
        // millisecond stay far below the body of the sound.
        const int ms = kRate / 1000;
        EXPECT_EQ(pcm.samples.front(), 0);
        EXPECT_EQ(pcm.samples.back(), 0);
        EXPECT_LT(pcm.Rms(0, ms), pcm.Rms() * 0.2f);
        EXPECT_LT(pcm.Rms(pcm.Length() - ms, ms), pcm.Rms() * 0.2f);
    }
}

TEST(SynthesizerTest, SinePitchAndSweepsLandWhereAuthored) {
    PcmBuffer steady = Synthesizer::Render(Sound("a", 1.0f, Layer(Waveform::Sine, 440.0f)));
    // 440 Hz crosses zero 880 times a second.
    EXPECT_NEAR(ZeroCrossings(steady, 0, kRate), 880, 4);

    SoundLayer up = Layer(Waveform::Sine, 200.0f);
    up.frequency.end = 800.0f;
    up.frequency.curve = SweepCurve::Linear;
    PcmBuffer sweep = Synthesizer::Render(Sound("b", 1.0f, up));
    const int quarter = kRate / 4;
    // A glide in pitch: two octaves in one second, half an octave a quarter.
    // The first quarter averages 239 Hz (200 .. 283), the last 676 Hz (566 .. 800).
    EXPECT_NEAR(ZeroCrossings(sweep, 0, quarter), 2 * 0.25 * 239, 4);
    EXPECT_NEAR(ZeroCrossings(sweep, 3 * quarter, quarter), 2 * 0.25 * 676, 6);

    // A sweep with its own time holds the end frequency afterwards.
    up.frequency.time = 0.25f;
    PcmBuffer quick = Synthesizer::Render(Sound("c", 1.0f, up));
    EXPECT_NEAR(ZeroCrossings(quick, 2 * quarter, quarter), 2 * 0.25 * 800, 4);
}

TEST(SynthesizerTest, LayersEnterAndLeaveWithoutClicks) {
    // A loud tone that starts late and stops early: a hard edge at either end
    // would step far beyond what the sine itself can.
    SoundLayer late = Layer(Waveform::Sine, 660.0f);
    late.delay = 0.1f;
    late.duration = 0.2037f;                   // stops mid-cycle, where a hard cut would show
    late.envelope = {0.0f, 0.0f, 1.0f, 0.0f};  // the shortest edges allowed
    SoundDescription s = Sound("late", 0.5f, late);
    PcmBuffer pcm = Synthesizer::Render(s);
    EXPECT_EQ(pcm.Rms(0, kRate / 10 - 1), 0.0f);
    EXPECT_EQ(pcm.Rms(kRate * 3037 / 10000 + 1, kRate / 10), 0.0f);
    EXPECT_GT(pcm.Rms(kRate / 10 + 500, 2000), 0.5f);
    EXPECT_LE(MaxStep(pcm), SineStepLimit(660.0f, pcm.Peak()) * 2);
}

TEST(SynthesizerTest, LowPassTakesTheHissOutOfNoise) {
    SoundLayer bright = Layer(Waveform::Noise, 0.0f);
    bright.hasFrequency = false;
    SoundLayer dark = bright;
    dark.lowPass.start = 500.0f;
    PcmBuffer b = Synthesizer::Render(Sound("n", 0.5f, bright));
    PcmBuffer d = Synthesizer::Render(Sound("n", 0.5f, dark));
    EXPECT_GT(d.Rms(), 0.02f);
    // Sample-to-sample change measures high-frequency content.
    EXPECT_LT(MeanAbsStep(d) / d.Rms(), 0.25 * MeanAbsStep(b) / b.Rms());
}

TEST(SynthesizerTest, RenderingIsRepeatableAndSeeded) {
    SoundLayer noise = Layer(Waveform::Noise, 0.0f);
    noise.hasFrequency = false;
    SoundDescription s = Sound("hiss", 0.1f, noise);
    EXPECT_EQ(Synthesizer::Render(s).samples, Synthesizer::Render(s).samples);
    SoundDescription other = s;
    other.seed = 7;
    EXPECT_NE(Synthesizer::Render(other).samples, Synthesizer::Render(s).samples);
}

TEST(SynthesizerTest, MusicLoopsSeamlesslyFromItsLoopPoint) {
    MusicDescription m;
    m.id = "loop";
    m.tempo = 120.0f;  // 0.5 s a beat
    m.bars = 2;
    m.loopStart = 1.084f;
    m.chords = {{60, 64, 67}, {57, 60, 64}};
    MusicTrack pad;
    pad.name = "pad";
    pad.role = MusicRole::Chord;
    pad.pattern = "x...............";
    pad.instrument = Layer(Waveform::Triangle, 0.0f);
    // A long release rings past the end of the loop and must carry on at its start.
    pad.instrument.envelope = {0.05f, 0.2f, 0.8f, 0.6f};
    pad.instrument.volume = 0.3f;
    pad.instrument.lowPass.start = 1200.0f;
    m.tracks = {pad};
    m.introTrack = "pad";
    m.intro = {{0.0f, 67, 1.0f, 1.0f}};

    PcmBuffer pcm = Synthesizer::RenderMusic(m);
    const int loopStart = static_cast<int>(std::lround(1.084 * kRate));
    EXPECT_EQ(pcm.loopStart, loopStart);
    EXPECT_EQ(pcm.Length(), loopStart + 4 * kRate);
    EXPECT_EQ(pcm.loopEnd, pcm.Length());
    EXPECT_EQ(Synthesizer::LengthSamples(m), pcm.Length());
    EXPECT_GT(pcm.Rms(0, loopStart), 0.01f);
    EXPECT_GT(pcm.Rms(loopStart, pcm.Length() - loopStart), 0.05f);

    // Jumping from the last sample to the loop point is no bigger a step than
    // the music takes anywhere else.
    const int junction = std::abs(pcm.samples.back() - pcm.samples[loopStart]);
    EXPECT_LE(junction, MaxStep(pcm, loopStart) + 1);
    EXPECT_GT(pcm.Rms(loopStart, 100), 0.02f);  // the wrapped tail really is there
}
