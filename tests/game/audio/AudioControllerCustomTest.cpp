/*
 * Tests the component that plays the music and fades it in through the mixer's "MusicVolume". When
 * it starts it takes the level it finds as its target, drops to -40 dB and climbs back in one
 * second. The saved music switch works on the same mixer level, so the tests check both orders:
 * switched off before the player starts and during its rise. The rest covers a second player, a
 * restart after a stop, and the stored mute setting.
 */
#include "game/audio/AudioControllerCustom.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/audio/MusicSource.h"
#include "engine/core/Scene.h"
#include "framework/audio/AudioMixerGroupSettings.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/framework/audio/AudioComponentTestSupport.h"

namespace {

using Zentrova::Framework::AudioMixerGroupSettings;
using Zentrova::Torvella::Audio::AudioControllerCustom;

// A quarter of the 1 s rise, so the rise takes four frames.
constexpr float kDt = 0.25f;

class MusicPlayer : public AudioComponentTest::AudioScene {
protected:
    MusicPlayer() {
        // Long enough for the restart at 1.084 s to fall inside the clip.
        Engine::SoundDescription music = AudioTest::Tone("music", 3.0f);
        music.category = "Music";
        music.group = "Music";
        library.AddSound(music);
        library.AddSound(AudioTest::Tone("CharacterJump", 0.2f));
    }
    AudioControllerCustom* Make() { return scene.CreateObject("Music")->AddComponent<AudioControllerCustom>(); }
    // The library's clock follows the frames, as the game's audio update does.
    void Frame() {
        scene.Frame(kDt);
        library.Update(kDt);
    }
    std::vector<float> Track(int frames) {
        std::vector<float> levels;
        for (int i = 0; i < frames; ++i) {
            Frame();
            levels.push_back(Level("MusicVolume"));
        }
        return levels;
    }
};

TEST_F(MusicPlayer, MusicStartsLowAndRisesToTheLevelItFound) {
    library.Mixer().SetFloat("MusicVolume", -6.0f);
    AudioControllerCustom* player = Make();
    Frame();
    EXPECT_EQ(player->maxLevel, -6.0f);
    // The first frame's step of the 1 s rise from -40 dB: not stuck at 1 % volume.
    EXPECT_FLOAT_EQ(Level("MusicVolume"), -40.0f + 34.0f * 0.25f);
    EXPECT_TRUE(player->IsSliding());
    std::vector<float> rest = Track(4);
    // 34 dB in four steps of 8.5: -31.5, -23, -14.5, then -6, where it stays.
    EXPECT_FLOAT_EQ(rest[0], -40.0f + 34.0f * 0.5f);
    EXPECT_FLOAT_EQ(rest[2], -6.0f);
    EXPECT_FLOAT_EQ(rest[3], -6.0f);
    EXPECT_FALSE(player->IsSliding());
    ASSERT_NE(player->Music(), nullptr);
    EXPECT_TRUE(player->Music()->IsPlaying());
    EXPECT_GT(player->Music()->EffectiveGain(), 0.0f);
}

TEST_F(MusicPlayer, MusicSwitchedOffIsNeverRaised) {
    store.Saves().SaveBool("isMusicOn", false);
    // Made before the player, so the level the player finds is already -80 dB and its target is
    // silence too.
    scene.CreateObject("switch")->AddComponent<AudioMixerGroupSettings>("Music");
    AudioControllerCustom* player = Make();
    for (float level : Track(6)) EXPECT_EQ(level, -80.0f);
    EXPECT_EQ(player->maxLevel, -80.0f);
}

TEST_F(MusicPlayer, SwitchingMusicOffDuringTheRiseEndsInSilence) {
    auto* musicSwitch = scene.CreateObject("switch")->AddComponent<AudioMixerGroupSettings>("Music");
    AudioControllerCustom* player = Make();
    Frame();
    ASSERT_TRUE(player->IsSliding());
    musicSwitch->ValueChanged(false);
    std::vector<float> levels = Track(6);
    EXPECT_FALSE(player->IsSliding());
    // All six readings are -80, so no later step of the rise overwrites the switch.
    EXPECT_EQ(levels, std::vector<float>(6, -80.0f));
}

TEST_F(MusicPlayer, ASecondPlayerGoesWithoutTouchingTheMusic) {
    AudioControllerCustom* first = Make();
    Track(6);
    ASSERT_EQ(Level("MusicVolume"), 0.0f);
    Make();
    Frame();
    EXPECT_EQ(Level("MusicVolume"), 0.0f);
    EXPECT_EQ(AudioControllerCustom::instance.Get(), first);
    // The second object is gone as well, not just its component.
    EXPECT_EQ(scene.ObjectCount(), 1u);
    EXPECT_TRUE(first->Music()->IsPlaying());
}

TEST_F(MusicPlayer, StoppedMusicRestartsPastItsIntro) {
    AudioControllerCustom* player = Make();
    Frame();
    player->Music()->Stop();
    // The library is not updated here, so the position read is where the restart put it, not a
    // frame further on.
    scene.Frame(kDt);
    EXPECT_TRUE(player->Music()->IsPlaying());
    EXPECT_NEAR(player->Music()->Time(), 1.084f, 1e-4f);
}

TEST_F(MusicPlayer, AudioDisabledStartsMutedAndStaysStored) {
    store.Settings().SetInt("audioEnabled", 0);
    AudioControllerCustom* player = Make();
    Frame();
    EXPECT_TRUE(player->musicMuted);
    EXPECT_TRUE(player->sfxMuted);
    EXPECT_EQ(player->Music()->EffectiveGain(), 0.0f);
    // The fallback of 1 shows that the 0 is really stored: a missing key would answer 1.
    EXPECT_EQ(store.Settings().GetInt("audioEnabled", 1), 0);
    player->PlayJump();
    EXPECT_EQ(library.PlayingCount(), 0);

    player->MuteEffects(false);
    EXPECT_EQ(store.Settings().GetInt("audioEnabled"), 1);
    player->PlayJump();
    EXPECT_TRUE(library.IsPlaying("CharacterJump"));
}

}  // namespace
