/*
 * Follows a music clip's playback position and gain through a SoundLibrary. Most of it runs
 * without a device, where library.Update(seconds) moves the clock by an exact amount, so positions
 * can be compared with worked-out values. The last test opens a device instead and has to watch
 * real time pass. The source refers to its library without keeping it alive, so one test destroys
 * the library first.
 */
#include "engine/audio/MusicSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "engine/audio/SoundLibrary.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace Engine;

namespace {

// 0.5 s of intro, then a 2 s loop.
MusicDescription ShortLoop() {
    // One bar of four beats at 120 beats per minute lasts 4 * 0.5 = 2 s. With the loop starting at
    // 0.5 s the clip is 2.5 s long, the length the position checks count on.
    MusicDescription m;
    m.id = "loop";
    m.tempo = 120.0f;
    m.bars = 1;
    m.loopStart = 0.5f;
    m.volume = 0.8f;
    m.chords = {{60, 64, 67}};
    MusicTrack pad;
    pad.name = "pad";
    pad.role = MusicRole::Chord;
    pad.pattern = "x...";
    pad.instrument = AudioTest::Layer(Waveform::Triangle, 0.0f);
    m.tracks = {pad};
    return m;
}

}  // namespace

TEST(MusicSourceTest, PlaysTheIntroOnceThenRepeatsFromTheLoopPoint) {
    SoundLibrary library(AudioTest::Silent());
    library.AddMusic(ShortLoop());
    MusicSource music(library, "loop");
    ASSERT_TRUE(music.HasClip());
    EXPECT_FLOAT_EQ(music.Length(), 2.5f);
    EXPECT_FLOAT_EQ(music.LoopStart(), 0.5f);
    EXPECT_FALSE(music.IsPlaying());

    music.Play();
    library.Update(1.0f);
    EXPECT_NEAR(music.Time(), 1.0f, 1e-5f);
    library.Update(2.0f);  // 3.0 s played: 0.5 s past the end, so 0.5 s past the loop point
    EXPECT_NEAR(music.Time(), 1.0f, 1e-5f);
    EXPECT_TRUE(music.IsPlaying());

    music.Seek(2.4f);
    // 2.4 + 0.2 = 2.6 s is 0.1 s past the end, which lands 0.1 s past the loop point, at 0.6 s.
    library.Update(0.2f);
    EXPECT_NEAR(music.Time(), 0.6f, 1e-5f);
    music.Seek(99.0f);  // clamped into the clip
    EXPECT_LT(music.Time(), 2.5f);

    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(music.Time(), 0.0f);

    // Not looping, it stops at its end and rewinds.
    music.SetLooping(false);
    music.Play();
    // Just past the 2.5 s length; a looping clip would now be at 0.6 s and still playing.
    library.Update(2.6f);
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(music.Time(), 0.0f);
}

TEST(MusicSourceTest, GainFollowsVolumeMuteCategoryAndGroup) {
    SoundLibrary library(AudioTest::Silent());
    library.AddMusic(ShortLoop());
    MusicSource music(library, "loop");
    // With nothing changed yet, the description's own volume is all that counts.
    EXPECT_NEAR(music.EffectiveGain(), 0.8f, 1e-6f);
    music.SetVolume(0.5f);
    library.SetCategoryVolume("Music", 0.5f);
    library.Mixer().SetFloat("MusicVolume", -6.0f);
    // The four factors are the description's volume, the source's volume, the category and the
    // mixer group, about 0.1002 together.
    EXPECT_NEAR(music.EffectiveGain(), 0.8f * 0.5f * 0.5f * 0.50119f, 1e-5f);
    library.Mixer().SetFloat("SFXVolume", -80.0f);  // another group
    EXPECT_NEAR(music.EffectiveGain(), 0.8f * 0.5f * 0.5f * 0.50119f, 1e-5f);
    music.SetMute(true);
    EXPECT_EQ(music.EffectiveGain(), 0.0f);
    music.SetMute(false);
    library.MuteAll(true);
    EXPECT_EQ(music.EffectiveGain(), 0.0f);
}

TEST(MusicSourceTest, OutlivingItsLibraryOrLackingAClipIsHarmless) {
    auto library = std::make_unique<SoundLibrary>(AudioTest::Silent());
    library->AddMusic(ShortLoop());
    // Capturing starts before the source is built, so a message from the constructor or from Play
    // is caught.
    LogCapture log;
    MusicSource missing(*library, "nothing");
    EXPECT_FALSE(missing.HasClip());
    missing.Play();
    EXPECT_FALSE(missing.IsPlaying());
    EXPECT_TRUE(log.Contains("Sound 'nothing' does not exist"));

    auto music = std::make_unique<MusicSource>(*library, "loop");
    music->Play();
    // From here on the source has no library; its calls and, at the end, its destructor must cope
    // with that.
    library.reset();
    EXPECT_FALSE(music->HasClip());
    EXPECT_FALSE(music->IsPlaying());
    music->Play();
    music->Seek(1.0f);
    EXPECT_EQ(music->EffectiveGain(), 0.0f);
    music.reset();
}

TEST(MusicSourceTest, OnTheDeviceTheLoopReturnsToTheLoopPoint) {
    SoundLibrary library;
    if (!library.HasDevice()) GTEST_SKIP() << "no OpenAL device, not even the null one";
    library.AddMusic(ShortLoop());
    MusicSource music(library, "loop");
    music.Seek(1.0f);
    music.Play();
    EXPECT_TRUE(music.IsPlaying());
    // Playback is already running, so only a lower bound holds.
    EXPECT_GE(music.Time(), 0.99f);

    // Run into the end and watch where playback comes back to. The null device
    // mixes in real time, so this polls instead of assuming a speed.
    music.Seek(music.Length() - 0.05f);
    float time = music.Time();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    // Starting from 2.45 s, the position can drop to 1.0 s or less only by jumping back. The
    // deadline turns a stalled device into a failed check instead of an endless wait.
    while (time > 1.0f && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        time = music.Time();
    }
    EXPECT_TRUE(music.IsPlaying());
    // A restart from the very beginning would read near 0 and fail here.
    EXPECT_GE(time, music.LoopStart() - 0.01f);
    EXPECT_LE(time, 1.0f);

    music.Stop();
    EXPECT_FALSE(music.IsPlaying());
    EXPECT_EQ(music.Time(), 0.0f);
}
