/*
 * Checks a component that ties a mixer group's volume to a stored on/off switch. On start it reads
 * the switch from the save file and its on level from the mixer, then sets the group to the on or
 * off level without a fade. ValueChanged stores the new switch, makes the first fade step itself
 * and leaves the rest to the scene's frames. Saved values and mixer levels therefore have to be in
 * place before a switch is created or activated.
 */
#include "framework/audio/AudioMixerGroupSettings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "framework/audio/AudioMixerGroupSettingsManager.h"
#include "tests/framework/audio/AudioComponentTestSupport.h"

namespace {

using Engine::AudioMixer;
using Zentrova::Framework::AudioMixerGroupSettings;
using Zentrova::Framework::AudioMixerGroupSettingsManager;

// Frames of 1/8 s: every fade step below is an exact binary fraction.
constexpr float kDt = 0.125f;

// Parameter names follow from the group name: "SFX" drives "SFXVolume" in the mixer and is stored
// under "isSFXOn".
class MixerGroupSwitch : public AudioComponentTest::AudioScene {
protected:
    // The object is active, so the component starts inside AddComponent; a stored switch or mixer
    // level written after this call comes too late for it.
    AudioMixerGroupSettings* Make(const std::string& group) {
        return scene.CreateObject(group + " switch")->AddComponent<AudioMixerGroupSettings>(group);
    }
    // Level of the group after each of `count` frames.
    std::vector<float> Track(const std::string& parameter, int count) {
        std::vector<float> levels;
        for (int i = 0; i < count; ++i) {
            // Frame first, then read: the step ValueChanged made itself is not in the result, so
            // after a switch from -80 to 0 dB the first entry is -40, not -60.
            scene.Frame(kDt);
            levels.push_back(Level(parameter));
        }
        return levels;
    }
};

TEST_F(MixerGroupSwitch, CreationTakesTheStoredSwitchAndTheMixerLevelAndSetsTheGainAtOnce) {
    struct Case {
        const char* name;
        std::optional<bool> stored;
        bool storeAsInt;  // a damaged switch of another type
        bool authoredOn;
        float mixerDb;
        // The mixer's level rounded to a whole dB, -3.6 to -4, and kept even when the switch is
        // off: the stored-off case has an on level of 0 while the group sits at -80.
        int onLevel;
        float level;
        bool storedAfter;
    };
    const Case cases[] = {
        {"no switch stored: the authored one is kept and stored", std::nullopt, false, true, -3.6f, -4, -4.0f, true},
        {"stored off: silence", false, false, true, 0.0f, 0, -80.0f, false},
        {"stored on wins over an authored off", true, false, false, -10.0f, -10, -10.0f, true},
        {"unreadable switch: the authored one, stored again", std::nullopt, true, true, -6.0f, -6, -6.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store outlives a pass, and starting up writes the switch back, so a leftover value
        // would decide the next case.
        store.Saves().DeleteAll();
        if (c.stored) store.Saves().SaveBool("isSFXOn", *c.stored);
        if (c.storeAsInt) store.Saves().SaveInt("isSFXOn", 7);
        library.Mixer().SetFloat("SFXVolume", c.mixerDb);

        Engine::GameObject* object = scene.CreateObject("switch");
        // Adding to an inactive object holds back the start-up until SetActive(true), which leaves
        // room to set isOn first.
        object->SetActive(false);
        auto* settings = object->AddComponent<AudioMixerGroupSettings>("SFX");
        settings->isOn = c.authoredOn;
        object->SetActive(true);

        EXPECT_EQ(settings->valueVolumeOn, c.onLevel);
        EXPECT_EQ(Level("SFXVolume"), c.level);
        // The group's gain follows the level in dB; the off level is exact silence.
        EXPECT_FLOAT_EQ(library.Mixer().GroupGain("SFX"), c.level <= -80.0f ? 0.0f : AudioMixer::DbToGain(c.level));
        EXPECT_EQ(store.Saves().LoadBool("isSFXOn"), c.storedAfter);
        scene.Destroy(object);
        scene.DestroyPending();
    }
}

TEST_F(MixerGroupSwitch, SwitchingOnFromStoredOffFadesFromSilenceAndStoresAtOnce) {
    store.Saves().SaveBool("isSFXOn", false);
    auto* sfx = Make("SFX");
    scene.Frame(kDt);
    EXPECT_EQ(Level("SFXVolume"), -80.0f);
    EXPECT_EQ(library.Mixer().GroupGain("SFX"), 0.0f);

    sfx->ValueChanged(true);
    // Stored before the fade has run: a crash now keeps the new switch.
    EXPECT_EQ(store.Saves().LoadBool("isSFXOn"), true);
    EXPECT_EQ(Level("SFXVolume"), -60.0f);  // the first step runs at once
    EXPECT_TRUE(sfx->IsFading());
    // A full fade is 80 dB in 0.5 s, so 20 dB per 0.125 s frame; the repeated last value shows
    // that the level rests once the target is reached.
    EXPECT_EQ(Track("SFXVolume", 4), (std::vector<float>{-40.0f, -20.0f, 0.0f, 0.0f}));
    EXPECT_FALSE(sfx->IsFading());
    EXPECT_FLOAT_EQ(library.Mixer().GroupGain("SFX"), 1.0f);

    sfx->ValueChanged(false);
    EXPECT_EQ(Track("SFXVolume", 4), (std::vector<float>{-40.0f, -60.0f, -80.0f, -80.0f}));
    EXPECT_EQ(library.Mixer().GroupGain("SFX"), 0.0f);
    EXPECT_EQ(store.Saves().LoadBool("isSFXOn"), false);
}

TEST_F(MixerGroupSwitch, SwitchingASecondGroupLeavesTheFirstWhereItsFadeWas) {
    store.Saves().SaveBool("isSFXOn", false);
    auto* music = Make("Music");
    auto* sfx = Make("SFX");
    scene.Frame(kDt);
    ASSERT_EQ(Level("MusicVolume"), 0.0f);
    ASSERT_EQ(Level("SFXVolume"), -80.0f);

    music->ValueChanged(false);
    EXPECT_EQ(Level("MusicVolume"), -20.0f);
    scene.Frame(kDt);
    EXPECT_EQ(Level("MusicVolume"), -40.0f);

    // Starting the SFX fade stops the Music one halfway, at -40 dB; it is neither finished nor
    // resumed in the frames that follow.
    sfx->ValueChanged(true);
    EXPECT_FALSE(music->IsFading());
    EXPECT_TRUE(sfx->IsFading());
    std::vector<float> musicLevels, sfxLevels;
    for (int i = 0; i < 4; ++i) {
        scene.Frame(kDt);
        musicLevels.push_back(Level("MusicVolume"));
        sfxLevels.push_back(Level("SFXVolume"));
    }
    EXPECT_EQ(musicLevels, (std::vector<float>(4, -40.0f)));
    EXPECT_EQ(sfxLevels, (std::vector<float>{-40.0f, -20.0f, 0.0f, 0.0f}));
    // Both switches are stored as they were set, whatever the fades did.
    EXPECT_EQ(store.Saves().LoadBool("isMusicOn"), false);
    EXPECT_EQ(store.Saves().LoadBool("isSFXOn"), true);
}

TEST_F(MixerGroupSwitch, FadeStaysBetweenItsLevelsWhenTheOnLevelIsTheLowerOne) {
    // An on level read back below the off level (a mixer that goes below -80 dB, or an
    // authored off level above the group's level) must still end exactly on its target.
    struct Step {
        int from, to;
        float t, length;
        int level;
    };
    // The level is from + (to - from) * t / length, cut to a whole dB: -80 to 0 at 0.01 of 0.5 is
    // -78.4 and gives -78. A time past the length gives the target, and so does a length of 0.
    const Step steps[] = {
        {-80, -90, 0.25f, 0.5f, -85}, {-80, -90, 0.5f, 0.5f, -90}, {-80, -90, 0.75f, 0.5f, -90},
        {-90, -80, 0.75f, 0.5f, -80}, {-80, 0, 0.1f, 0.5f, -64},   {-80, 0, 0.01f, 0.5f, -78},
        {0, -80, 0.7f, 0.5f, -80},    {-20, -50, 0.6f, 0.5f, -50}, {-80, -4, 0.0f, 0.0f, -4},
    };
    for (const Step& s : steps)
        EXPECT_EQ(AudioMixerGroupSettings::FadeLevel(s.from, s.to, s.t, s.length), s.level)
            << s.from << " -> " << s.to << " at " << s.t << " of " << s.length;

    library.Mixer().SetFloat("SFXVolume", -50.0f);
    Engine::GameObject* object = scene.CreateObject("switch");
    object->SetActive(false);
    auto* sfx = object->AddComponent<AudioMixerGroupSettings>("SFX");
    sfx->valueVolumeOff = -20;
    sfx->isOn = false;
    object->SetActive(true);
    ASSERT_EQ(sfx->valueVolumeOn, -50);
    scene.Frame(kDt);
    ASSERT_EQ(Level("SFXVolume"), -20.0f);

    sfx->ValueChanged(true);
    std::vector<float> levels{Level("SFXVolume")};
    for (float l : Track("SFXVolume", 4)) levels.push_back(l);
    // 30 dB in four frames is 7.5 per frame: -27.5 becomes -27, then -35, then -42.5 becomes -42,
    // and the last step lands on -50 itself.
    EXPECT_EQ(levels, (std::vector<float>{-27.0f, -35.0f, -42.0f, -50.0f, -50.0f}));
}

TEST_F(MixerGroupSwitch, AFadeCutShortByClosingItsScreenStillEndsOnTheSwitch) {
    Engine::GameObject* screen = scene.CreateObject("settings screen");
    auto* music = screen->AddComponent<AudioMixerGroupSettings>("Music");
    scene.Frame(kDt);

    music->ValueChanged(false);
    ASSERT_EQ(Level("MusicVolume"), -20.0f);
    // Deactivation ends the fade by jumping to its target; otherwise the group would stay at -20
    // dB with the switch stored as off.
    screen->SetActive(false);
    EXPECT_EQ(Level("MusicVolume"), -80.0f);
    EXPECT_FALSE(music->IsFading());

    // Switched while hidden: no fade can run there, so the level is set at once.
    music->ValueChanged(true);
    EXPECT_EQ(Level("MusicVolume"), 0.0f);
    EXPECT_EQ(store.Saves().LoadBool("isMusicOn"), true);
}

TEST_F(MixerGroupSwitch, TheManagerFindsRegisteredGroupsByNameAndReportsUnknownOnes) {
    auto* music = Make("Music");
    auto* sfx = Make("SFX");
    auto* manager = AudioMixerGroupSettingsManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetMixerGroupSettings("SFX"), sfx);
    EXPECT_EQ(manager->GetMixerGroupSettings("Music"), music);

    Engine::LogCapture log;
    EXPECT_EQ(manager->GetMixerGroupSettings("Voice"), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, Engine::LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text, "Mixer Group Settings 'Voice' does not exist!");

    // A destroyed switch no longer answers; a later one of the same group does.
    scene.Destroy(&sfx->gameObject());
    scene.DestroyPending();
    auto* again = Make("SFX");
    EXPECT_EQ(manager->GetMixerGroupSettings("SFX"), again);
}

TEST_F(MixerGroupSwitch, AGroupTheMixerLacksIsReportedAndChangesNothing) {
    // Has to be open before Make, since the missing parameter is logged while the component
    // starts.
    Engine::LogCapture log;
    auto* voice = Make("Voice");
    EXPECT_TRUE(log.Contains("Audio mixer has no parameter 'VoiceVolume'"));
    voice->ValueChanged(false);
    // Five frames are 0.625 s, longer than a whole fade, so a step written to a wrong group would
    // show up below.
    Frames(5, kDt);
    EXPECT_EQ(Level("MasterVolume"), 0.0f);
    EXPECT_EQ(Level("MusicVolume"), 0.0f);
    EXPECT_EQ(Level("SFXVolume"), 0.0f);
    EXPECT_EQ(store.Saves().LoadBool("isVoiceOn"), false);
}

}  // namespace
