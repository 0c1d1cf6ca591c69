/*
 * Checks how a play request becomes a voice: its gain, pitch, lifetime and claim on a limited
 * pool, and what the library does with bad input or no device. The tests add sound descriptions,
 * play them and read the voice back through the returned handle, moving time only by calling
 * Update. The fixture tests at the end compare the library's own figures with what OpenAL reports.
 * They call Update before querying a source, so that the frame's batch of changes has been sent.
 */
#include "engine/audio/SoundLibrary.h"

#include <AL/al.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "engine/audio/MusicSource.h"
#include "engine/audio/SoundContentLoader.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace Engine;
using AudioTest::Silent;
using AudioTest::Tone;

namespace {

// Sets category and volume but leaves the mixer group as Tone made it. Callers that need another
// group must set it themselves.
SoundDescription Described(std::string id, std::string category, float volume, float seconds = 0.3f) {
    SoundDescription s = Tone(std::move(id), seconds);
    s.category = std::move(category);
    s.volume = volume;
    return s;
}

}  // namespace

TEST(SoundLibraryTest, EffectiveGainComposesEveryStage) {
    struct Case {
        float soundVolume, playVolume, categoryVolume, groupDb, masterDb;
        bool muteAll, outputMute;
        float gain;
    };
    // Decibels become a factor of 10^(dB/20), so -6 dB is 0.50119 and -20 dB is 0.1. Row three
    // gives 0.5 * 0.4 * 0.50119, about 0.1002. At -80 dB the formula would give 0.0001, which the
    // 1e-5 tolerance rejects: the bottom of the range has to be true silence.
    const Case cases[] = {
        {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, false, false, 1.0f},
        {0.5f, 0.8f, 1.0f, 0.0f, 0.0f, false, false, 0.4f},
        {0.5f, 1.0f, 0.4f, -6.0f, 0.0f, false, false, 0.5f * 0.4f * 0.50119f},
        {1.0f, 1.0f, 1.0f, -6.0f, -20.0f, false, false, 0.50119f * 0.1f},
        {1.0f, 1.0f, 1.0f, -80.0f, 0.0f, false, false, 0.0f},
        {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, true, false, 0.0f},
        {1.0f, 1.0f, 1.0f, 0.0f, 0.0f, false, true, 0.0f},
        {1.0f, 2.0f, 1.5f, 0.0f, 0.0f, false, false, 1.0f},  // volumes clamp to 1
    };
    for (const Case& c : cases) {
        // A new library for each row, so no volume or mute carries over from the row before.
        SoundLibrary library(Silent());
        ASSERT_TRUE(library.AddSound(Described("s", "Gameplay", c.soundVolume)));
        library.SetCategoryVolume("Gameplay", c.categoryVolume);
        library.Mixer().SetFloat("SFXVolume", c.groupDb);
        library.Mixer().SetFloat("MasterVolume", c.masterDb);
        library.MuteAll(c.muteAll);
        library.SetMuted(c.outputMute);
        SoundHandle h = library.Play("s", {c.playVolume, 1.0f});
        EXPECT_NEAR(library.VoiceGain(h), c.gain, 1e-5f)
            << c.soundVolume << " " << c.playVolume << " " << c.categoryVolume << " " << c.groupDb << " " << c.masterDb;
    }
}

TEST(SoundLibraryTest, VolumeChangesReachSoundsAlreadyPlaying) {
    SoundLibrary library(Silent());
    library.AddSound(Described("a", "Gameplay", 0.5f));
    SoundDescription music = Described("m", "Music", 1.0f);
    // Category and mixer group are separate stages. Without its own group this sound would also
    // follow SFXVolume, and the check that it stays at 0.4 would fail.
    music.group = "Music";
    library.AddSound(music);
    SoundHandle a = library.Play("a");
    SoundHandle m = library.Play("m");

    library.SetCategoryVolume("Music", 0.4f);  // ducking touches only its category
    EXPECT_NEAR(library.VoiceGain(m), 0.4f, 1e-6f);
    EXPECT_NEAR(library.VoiceGain(a), 0.5f, 1e-6f);
    library.Mixer().SetFloat("SFXVolume", -6.0f);
    EXPECT_NEAR(library.VoiceGain(a), 0.5f * 0.50119f, 1e-5f);
    EXPECT_NEAR(library.VoiceGain(m), 0.4f, 1e-6f);

    // The game's mute and the output mute are separate switches.
    library.SetMuted(true);
    // Switching the game's mute on and off while the output mute is still set must leave the sound
    // silent. With one shared flag, the second call would make it audible again.
    library.MuteAll(true);
    library.MuteAll(false);
    EXPECT_EQ(library.VoiceGain(a), 0.0f);
    library.SetMuted(false);
    EXPECT_NEAR(library.VoiceGain(a), 0.5f * 0.50119f, 1e-5f);

    // Bad input is ignored with a warning, never applied.
    LogCapture log;
    // NaN fails every ordered comparison, so a simple range test can let it through. This call and
    // the unknown category below each account for one of the two warnings.
    library.SetCategoryVolume("Music", std::numeric_limits<float>::quiet_NaN());
    library.SetCategoryVolume("Nope", 0.1f);
    EXPECT_FLOAT_EQ(library.CategoryVolume("Music"), 0.4f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST(SoundLibraryTest, PitchStepsClimbUntilReset) {
    SoundLibrary library(Silent());
    SoundDescription s = Tone("Perfect");
    s.pitchSteps = {0.0f, 2.0f, 4.0f};
    // Six plays follow with no Update to end them. A limit of eight lets them overlap without
    // restarting one another.
    s.maxVoices = 8;
    library.AddSound(s);
    // Steps are semitones, so a step of 2 gives 2^(2/12), about 1.122, and 4 gives about 1.26. The
    // fourth play has no step left and stays on the last one instead of wrapping to the first.
    const float expected[] = {1.0f, std::exp2(2.0f / 12.0f), std::exp2(4.0f / 12.0f), std::exp2(4.0f / 12.0f)};
    for (float e : expected) EXPECT_NEAR(library.VoicePitch(library.Play("Perfect")), e, 1e-5f);

    library.ResetPitch("Perfect");
    EXPECT_NEAR(library.VoicePitch(library.Play("Perfect")), 1.0f, 1e-6f);
    // SetPitch scales the streak without moving it. One play since the reset puts the next at step
    // 2, so 1.5 * 1.122 is about 1.684. NextPitch only looks ahead: the Play after it gets the
    // same value.
    library.SetPitch("Perfect", 1.5f);
    EXPECT_NEAR(library.NextPitch("Perfect"), 1.5f * std::exp2(2.0f / 12.0f), 1e-5f);
    EXPECT_NEAR(library.VoicePitch(library.Play("Perfect")), 1.5f * std::exp2(2.0f / 12.0f), 1e-5f);

    LogCapture log;
    library.SetPitch("Perfect", 0.0f);
    library.SetPitch("Perfect", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    // The reset clears the 1.5 base pitch as well as the streak, otherwise the next pitch would be
    // 1.5.
    library.ResetPitch("Perfect");
    EXPECT_FLOAT_EQ(library.NextPitch("Perfect"), 1.0f);
}

TEST(SoundLibraryTest, PlaysEndAfterTheirLengthOverTheirPitch) {
    SoundLibrary library(Silent());
    library.AddSound(Tone("t", 0.3f));
    SoundDescription loop = Tone("loop", 0.3f);
    loop.loop = true;
    library.AddSound(loop);
    SoundHandle normal = library.Play("t");
    // At double pitch the 0.3 s clip lasts 0.15 s. The updates reach 0.14, 0.16 and 0.31 s, so the
    // fast play ends at the second and the normal one at the third.
    SoundHandle fast = library.Play("t", {1.0f, 2.0f});
    SoundHandle looping = library.Play("loop");
    library.Update(0.14f);
    EXPECT_TRUE(library.IsPlaying(normal));
    EXPECT_TRUE(library.IsPlaying(fast));
    library.Update(0.02f);
    EXPECT_FALSE(library.IsPlaying(fast));
    // Asking by id is true while at least one play of that sound is running, here the normal one.
    EXPECT_TRUE(library.IsPlaying("t"));
    library.Update(0.15f);
    EXPECT_FALSE(library.IsPlaying(normal));
    EXPECT_FALSE(library.IsPlaying("t"));
    EXPECT_TRUE(library.IsPlaying(looping));
    library.Stop("loop");
    EXPECT_FALSE(library.IsPlaying(looping));
    EXPECT_EQ(library.PlayingCount(), 0);
}

TEST(SoundLibraryTest, AFullPoolStealsTheOldestOneShotAndOldHandlesGoQuiet) {
    SoundLibrary::Options options = Silent();
    options.voices = 4;
    SoundLibrary library(options);
    SoundDescription loop = Tone("loop");
    loop.loop = true;
    library.AddSound(loop);
    for (const char* id : {"a", "b", "c", "d", "e"}) library.AddSound(Tone(id));

    SoundHandle l = library.Play("loop");
    // The updates between plays give the loop and "a" distinct ages, so which voice is oldest does
    // not hang on a tie.
    library.Update(0.01f);
    SoundHandle a = library.Play("a");
    library.Update(0.01f);
    SoundHandle b = library.Play("b");
    SoundHandle c = library.Play("c");
    SoundHandle d = library.Play("d");  // the pool is full: "a" is the oldest one-shot
    EXPECT_EQ(library.PlayingCount(), 4);
    EXPECT_TRUE(library.IsPlaying(l));  // a loop outlives older one-shots
    EXPECT_FALSE(library.IsPlaying(a));
    EXPECT_TRUE(library.IsPlaying(d));
    // Both handles carry the same voice number, so the library needs more than that number to tell
    // the old play from the new one.
    EXPECT_EQ(d.voice, a.voice);

    // A stale handle cannot stop the play that took its voice.
    library.Stop(a);
    EXPECT_TRUE(library.IsPlaying(d));
    library.Stop(b);
    EXPECT_FALSE(library.IsPlaying(b));
    EXPECT_TRUE(library.IsPlaying(c));
    // A stale handle reads as silent and does not report the gain of the play now using its voice.
    EXPECT_EQ(library.VoiceGain(a), 0.0f);
}

TEST(SoundLibraryTest, ASoundAtItsVoiceLimitRestartsItsOwnOldest) {
    SoundLibrary library(Silent());
    library.AddSound(Tone("other"));
    SoundDescription s = Tone("coin");
    s.maxVoices = 2;
    library.AddSound(s);
    // Started before both coins, so a choice by age across the whole pool would take this voice.
    // The limit must look only at the sound's own plays.
    SoundHandle other = library.Play("other");
    SoundHandle first = library.Play("coin");
    library.Update(0.01f);
    SoundHandle second = library.Play("coin");
    SoundHandle third = library.Play("coin");
    EXPECT_FALSE(library.IsPlaying(first));
    EXPECT_TRUE(library.IsPlaying(second));
    EXPECT_TRUE(library.IsPlaying(third));
    EXPECT_TRUE(library.IsPlaying(other));
    EXPECT_EQ(library.PlayingCount(), 3);
}

TEST(SoundLibraryTest, UnknownSoundsAreReportedOnceAndDoNothing) {
    SoundLibrary library(Silent());
    LogCapture log;
    SoundHandle h = library.Play("Nothing");
    library.Play("Nothing");
    library.Stop("Nothing");
    EXPECT_FALSE(h.Valid());
    EXPECT_FALSE(library.IsPlaying(h));
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("Sound 'Nothing' does not exist"));

    // An empty or taken id is refused.
    library.AddSound(Tone("x"));
    EXPECT_FALSE(library.AddSound(Tone("x")));
    EXPECT_FALSE(library.AddSound(Tone("")));
    // Refused sounds leave no trace: the taken id is not listed twice and the empty one is absent.
    EXPECT_EQ(library.Ids(), std::vector<std::string>{"x"});
}

TEST(SoundLibraryTest, ASoundInAMissingGroupFallsBackToSfx) {
    SoundLibrary library(Silent());
    LogCapture log;
    SoundDescription s = Tone("v");
    s.group = "Voice";
    library.AddSound(s);
    EXPECT_TRUE(log.Contains("mixer group 'Voice' does not exist; using 'SFX'"));
    // Silencing SFX proves that the voice is really routed there and that the fallback is more
    // than a message.
    library.Mixer().SetFloat("SFXVolume", -80.0f);
    EXPECT_EQ(library.VoiceGain(library.Play("v")), 0.0f);
}

// With no device the game runs silently: one warning, and everything else works.
TEST(SoundLibraryTest, WithoutADeviceEverythingStillWorks) {
    // Must exist before the library, because the warning comes from the constructor. Clearing it
    // afterwards makes the zero counts at the end cover only the calls in between.
    LogCapture log;
    SoundLibrary::Options options;
    options.deviceName = "Torvella test: no such device";
    SoundLibrary library(options);
    EXPECT_FALSE(library.HasDevice());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("no sound device could be opened"));
    log.Clear();

    EXPECT_GT(library.LoadDefaultContent(), 30);
    SoundHandle jump = library.Play("CharacterJump");
    EXPECT_TRUE(library.IsPlaying(jump));
    EXPECT_EQ(library.NativeSource(jump), 0u);
    library.SetPitch("Perfect", 1.2f);
    library.ResetPitch("Perfect");
    library.MuteAll(true);
    library.SetCategoryVolume("Music", 0.4f);
    library.Mixer().SetFloat("MusicVolume", -10.0f);
    MusicSource music(library, "music");
    music.Play();
    library.Update(1.0f / 60.0f);
    EXPECT_TRUE(music.IsPlaying());
    // Music time advances by the step passed to Update, so it runs without a device to report a
    // position.
    EXPECT_NEAR(music.Time(), 1.0f / 60.0f, 1e-4f);
    library.Stop("CharacterJump");
    EXPECT_FALSE(library.IsPlaying(jump));
    library.Update(10.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Opens a library with default options for each test and skips the test body when no device is
// available.
class SoundLibraryDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = std::make_unique<SoundLibrary>();
        if (!library_->HasDevice()) GTEST_SKIP() << "no OpenAL device, not even the null one";
        // OpenAL holds an error until it is read. Reading it here keeps one left from opening the
        // device out of the tests' own checks.
        alGetError();
    }
    ALint State(SoundHandle h) const {
        // Zero is none of the OpenAL source states, so a failed query matches neither AL_PLAYING
        // nor AL_STOPPED.
        ALint state = 0;
        alGetSourcei(library_->NativeSource(h), AL_SOURCE_STATE, &state);
        return state;
    }
    std::unique_ptr<SoundLibrary> library_;
};

TEST_F(SoundLibraryDeviceTest, TheFrameBatchReachesOpenAl) {
    SoundLibrary& library = *library_;
    ASSERT_GT(library.LoadDefaultContent(), 30);
    SoundHandle perfect = library.Play("Perfect", {0.5f, 1.0f});
    SoundHandle first = library.Play("Perfect");  // the streak's second and third steps
    SoundHandle second = library.Play("Perfect");
    library.Update(0.0f);
    ASSERT_NE(library.NativeSource(perfect), 0u);
    EXPECT_EQ(State(perfect), AL_PLAYING);
    float gain = 0.0f, pitch = 0.0f;
    alGetSourcef(library.NativeSource(second), AL_GAIN, &gain);
    alGetSourcef(library.NativeSource(second), AL_PITCH, &pitch);
    EXPECT_NEAR(gain, library.VoiceGain(second), 1e-6f);
    // The third play of the streak is on the third step, 4 semitones up, or about 1.26.
    EXPECT_NEAR(pitch, std::exp2(4.0f / 12.0f), 1e-5f);

    // A hundred plays in one frame across every sound: no OpenAL error, and
    // exactly the voices the library counts are playing on the device.
    const std::vector<std::string> ids = library.Ids();
    std::vector<SoundHandle> handles = {perfect, first, second};
    for (int i = 0; i < 100; ++i) handles.push_back(library.Play(ids[i % ids.size()]));
    library.Update(1.0f / 60.0f);
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
    int playing = 0;
    // Handles whose voice was taken by a later play are passed over. Counting them too could count
    // one source twice.
    for (const SoundHandle& h : handles)
        if (library.IsPlaying(h)) playing += State(h) == AL_PLAYING;
    EXPECT_EQ(playing, library.PlayingCount());
    EXPECT_LE(library.PlayingCount(), library.VoiceCount());

    library.StopAll();
    library.Update(0.0f);
    for (const SoundHandle& h : handles) {
        // A handle without a source is left out, since querying source 0 would raise an OpenAL
        // error and fail the check below.
        if (library.NativeSource(h)) {
            EXPECT_EQ(State(h), AL_STOPPED);
        }
    }
    EXPECT_EQ(alGetError(), AL_NO_ERROR);
}

TEST_F(SoundLibraryDeviceTest, MixerChangesUpdateDeviceGains) {
    SoundLibrary& library = *library_;
    SoundDescription loop = Tone("hum");
    loop.loop = true;
    loop.volume = 0.8f;
    library.AddSound(loop);
    SoundHandle h = library.Play("hum");
    // Starts the source at gain 0.8 first, so the mixer change has to reach a source that is
    // already playing.
    library.Update(0.0f);
    library.Mixer().SetFloat("SFXVolume", -6.0f);
    library.Update(0.0f);
    float gain = 0.0f;
    alGetSourcef(library.NativeSource(h), AL_GAIN, &gain);
    EXPECT_NEAR(gain, 0.8f * 0.50119f, 1e-5f);
    library.MuteAll(true);
    library.Update(0.0f);
    alGetSourcef(library.NativeSource(h), AL_GAIN, &gain);
    EXPECT_EQ(gain, 0.0f);
    // Muting only drops the gain. The source keeps running, so a loop does not lose its place.
    EXPECT_EQ(State(h), AL_PLAYING);
}
