/*
 * Checks how the mixer turns decibel settings into linear gains. A value goes in through a named
 * parameter such as "MusicVolume", is clamped as it is stored, and comes out as a group's gain
 * multiplied by the gains of its parents. One test feeds in a faulty layout and reads the outcome
 * from the group count, the change callback, the gains and the log.
 */
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Log.h"

using Engine::AudioMixer;

TEST(AudioMixerTest, DecibelsToGain) {
    struct Case {
        float dB;
        float gain;
    };
    // -80 dB and below are silence; above 0 dB the conversion itself does not
    // clamp (the mixer's parameters do).
    const Case cases[] = {{0.0f, 1.0f},         {-6.0f, 0.50119f}, {-20.0f, 0.1f},  {-40.0f, 0.01f},
                          {-79.9f, 1.0116e-4f}, {-80.0f, 0.0f},    {-100.0f, 0.0f}, {6.0f, 1.99526f}};
    // The tolerance is 0.1 % of the expected gain plus 1e-7. The silent cases have a relative part
    // of 0, so the constant alone covers them.
    for (const Case& c : cases) EXPECT_NEAR(AudioMixer::DbToGain(c.dB), c.gain, c.gain * 1e-3f + 1e-7f) << c.dB;
    EXPECT_EQ(AudioMixer::DbToGain(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_NEAR(AudioMixer::GainToDb(0.5f), -6.0206f, 1e-3f);
    EXPECT_EQ(AudioMixer::GainToDb(0.0f), AudioMixer::kSilenceDb);
}

TEST(AudioMixerTest, ExposedParametersClampToSilenceAndUnity) {
    AudioMixer mixer;
    struct Case {
        float set;
        float stored;
        float gain;
    };
    const Case cases[] = {
        {-3.6f, -3.6f, 0.66069f}, {-80.0f, -80.0f, 0.0f}, {-100.0f, -80.0f, 0.0f}, {6.0f, 0.0f, 1.0f}};
    for (const Case& c : cases) {
        ASSERT_TRUE(mixer.SetFloat("MusicVolume", c.set));
        // No setting can produce this value, so a GetFloat that returned true without writing
        // would show up.
        float dB = 123.0f;
        ASSERT_TRUE(mixer.GetFloat("MusicVolume", dB));
        EXPECT_FLOAT_EQ(dB, c.stored) << c.set;
        EXPECT_NEAR(mixer.GroupGain("Music"), c.gain, 1e-4f) << c.set;
    }
}

TEST(AudioMixerTest, UnknownParameterOrNaNChangesNothing) {
    AudioMixer mixer;
    ASSERT_TRUE(mixer.SetFloat("SFXVolume", -12.0f));
    // Taken after the one valid change, so a rejected call that still counted as a change would
    // move it.
    const uint32_t revision = mixer.Revision();
    float dB = 5.0f;
    EXPECT_FALSE(mixer.SetFloat("Music", -6.0f));  // the group's name, not its parameter
    EXPECT_FALSE(mixer.GetFloat("VoiceVolume", dB));
    EXPECT_EQ(dB, 5.0f);
    EXPECT_FALSE(mixer.SetFloat("SFXVolume", std::numeric_limits<float>::quiet_NaN()));
    ASSERT_TRUE(mixer.GetFloat("SFXVolume", dB));
    EXPECT_FLOAT_EQ(dB, -12.0f);
    EXPECT_EQ(mixer.Revision(), revision);
}

TEST(AudioMixerTest, GroupGainIncludesItsParents) {
    AudioMixer mixer;
    mixer.SetFloat("MasterVolume", -6.0f);
    mixer.SetFloat("MusicVolume", -20.0f);
    // Gains multiply where decibels add: -6 dB and -20 dB make -26 dB, a gain of about 0.0501.
    EXPECT_NEAR(mixer.GroupGain("Music"), 0.50119f * 0.1f, 1e-5f);
    EXPECT_NEAR(mixer.GroupGain("SFX"), 0.50119f, 1e-5f);
    mixer.SetFloat("MasterVolume", -80.0f);
    EXPECT_EQ(mixer.GroupGain("SFX"), 0.0f);
}

TEST(AudioMixerTest, ConfigureRepairsABadLayoutAndSaysSo) {
    Engine::LogCapture log;
    AudioMixer mixer;
    int changes = 0;
    mixer.SetOnChanged([&] { ++changes; });
    mixer.Configure(
        {{"Master", "", 0.0f}, {"Voice", "Nowhere", -10.0f}, {"Master", "", -3.0f}, {"Music", "Master", 12.0f}});
    // Four entries go in; the second Master is dropped.
    EXPECT_EQ(mixer.GroupCount(), 3);
    EXPECT_EQ(changes, 1);
    // The orphan hangs off the root, so the master still reaches it.
    mixer.SetFloat("MasterVolume", -6.0f);
    // Master's -6 dB and Voice's own -10 dB give about 0.158. Without a parent it would stay at
    // 0.316.
    EXPECT_NEAR(mixer.GroupGain("Voice"), 0.50119f * 0.31623f, 1e-4f);
    float dB = 0.0f;
    ASSERT_TRUE(mixer.GetFloat("MusicVolume", dB));
    EXPECT_EQ(dB, 0.0f);  // authored above unity clamps
    EXPECT_TRUE(log.Contains("'Nowhere'"));
    EXPECT_TRUE(log.Contains("'Master' is empty or listed twice"));
    // Without "SFX" the default group falls back to the root.
    EXPECT_EQ(mixer.DefaultGroup(), 0);
}
