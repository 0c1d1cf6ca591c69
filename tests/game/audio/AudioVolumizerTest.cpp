/*
 * Drives an AudioVolumizer frame by frame and reads the outcome from the sound library, the
 * settings store and a recorded menu toggle. The first frame carries the stored mute to both the
 * library and the toggle, so each test runs one before calling anything else. The mute is kept as
 * 1 for muted, while the toggle speaks the opposite sense, true for sound on. A fade takes its
 * first step inside the call that starts it and the others once a frame.
 */
#include "game/audio/AudioVolumizer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "engine/core/Scene.h"
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/engine/storage/StorageTestSupport.h"
#include "tests/framework/audio/AudioComponentTestSupport.h"

namespace {

using AudioComponentTest::CurrentStore;
using AudioComponentTest::NoDevice;
using Zentrova::Framework::AudioContext;
using Zentrova::Torvella::Audio::AudioVolumizer;

constexpr float kDt = 0.125f;

class Volumizer : public AudioComponentTest::AudioScene {
protected:
    Volumizer() {
        for (const char* category : {"Music", "Gameplay"}) {
            Engine::SoundDescription sound = AudioTest::Tone(category);
            sound.category = category;
            library.AddSound(sound);
        }
    }
    AudioVolumizer* Make() {
        auto* v = scene.CreateObject("AudioVolumizer")->AddComponent<AudioVolumizer>();
        v->audioToggle = [this](bool isOn) { toggle.push_back(isOn); };
        return v;
    }
    std::vector<bool> toggle;  // what the menu's sound toggle was set to
};

TEST_F(Volumizer, FirstFrameAppliesTheStoredMuteAndSetsTheMenuToggle) {
    struct Case {
        const char* name;
        std::optional<int> stored;
        bool muted;
    };
    const Case cases[] = {
        {"never stored: sound on", std::nullopt, false},
        {"stored 0", 0, false},
        {"stored 1", 1, true},
        {"any other value is not a mute", 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store.Settings().DeleteAll();
        if (c.stored) store.Settings().SetInt("PPMuteAudio", *c.stored);
        // Start from the opposite state, so the check below passes only if the frame really
        // changed the library.
        library.MuteAll(!c.muted);
        toggle.clear();
        AudioVolumizer* v = Make();
        EXPECT_TRUE(toggle.empty());
        scene.Frame(kDt);
        EXPECT_EQ(library.AllMuted(), c.muted);
        EXPECT_EQ(toggle, std::vector<bool>{!c.muted});
        // A stored 7 counts as sound on and reads back as 0 afterwards.
        EXPECT_EQ(store.Settings().GetInt("PPMuteAudio"), c.muted ? 1 : 0);
        scene.Destroy(&v->gameObject());
        scene.Frame(kDt);
    }
}

TEST_F(Volumizer, TheSoundToggleHandlerStoresAndMutesButLeavesTheToggleAlone) {
    AudioVolumizer* v = Make();
    scene.Frame(kDt);
    toggle.clear();

    // The argument is the toggle's value, not the mute: false means sound off, so the library
    // mutes and 1 is stored.
    v->MuteAudio(false);
    EXPECT_TRUE(library.AllMuted());
    EXPECT_EQ(store.Settings().GetInt("PPMuteAudio"), 1);
    v->MuteAudio(true);
    EXPECT_FALSE(library.AllMuted());
    EXPECT_EQ(store.Settings().GetInt("PPMuteAudio"), 0);
    EXPECT_TRUE(toggle.empty());

    // Unlike MuteAudio, ToggleMute reports to the menu toggle: false when it mutes, true when the
    // sound returns.
    v->ToggleMute();
    EXPECT_TRUE(library.AllMuted());
    EXPECT_TRUE(AudioVolumizer::IsMuted());
    v->ToggleMute();
    EXPECT_FALSE(library.AllMuted());
    EXPECT_EQ(toggle, (std::vector<bool>{false, true}));
}

TEST(VolumizerRestart, MuteSurvivesClosingAndReopeningTheStore) {
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    auto run = [&](bool toggleMute) {
        // Everything is local to one run, so leaving the lambda closes the store and the next run
        // must read the mute from the folder.
        CurrentStore store(folder.Path());
        Engine::SoundLibrary library(NoDevice());
        Engine::Scene scene;
        Engine::ServicePlug<Engine::SoundLibrary> audio(scene.services(), &library);
        auto* v = scene.CreateObject("AudioVolumizer")->AddComponent<AudioVolumizer>();
        scene.Frame(kDt);
        const bool mutedAtStart = library.AllMuted();
        if (toggleMute) v->ToggleMute();
        return mutedAtStart;
    };
    EXPECT_FALSE(run(true));  // first launch: sound on, then the player mutes it
    EXPECT_TRUE(run(false));  // the next launch starts muted
    EXPECT_TRUE(run(true));   // and unmuting is kept too
    EXPECT_FALSE(run(false));
}

TEST_F(Volumizer, DuckingFadesOnRealTimeAndEndsExactlyOnItsTarget) {
    AudioVolumizer* v = Make();
    scene.Frame(kDt);
    auto track = [&](int frames) {
        // The first entry is taken before any frame and shows the step made inside the call: n
        // frames give n + 1 values.
        std::vector<float> volumes{library.CategoryVolume("Music")};
        for (int i = 0; i < frames; ++i) {
            scene.Frame(kDt);
            volumes.push_back(library.CategoryVolume("Music"));
        }
        return volumes;
    };
    // The game's speed-ups do not change how long the music takes to duck.
    scene.time().SetTimeScale(3.0f);
    // From 1.0 to 0.4 in 0.5 s is 0.15 a frame. Scaled by 3, a frame would count 0.375 s and the
    // target would be reached at the second step.
    v->DecreaseVolume("Music");
    std::vector<float> down = track(4);
    const std::vector<float> expectedDown{0.85f, 0.7f, 0.55f, 0.4f, 0.4f};
    ASSERT_EQ(down.size(), expectedDown.size());
    for (size_t i = 0; i < down.size(); ++i) EXPECT_NEAR(down[i], expectedDown[i], 1e-6f) << i;

    // A fade that overshoots its last step still never goes past its target.
    v->musicFadeOutTime = 0.3f;
    v->IncreaseVolume("Music");
    std::vector<float> up = track(3);
    // Steps at 0.125 and 0.25 of 0.3 s give 0.65 and 0.9; the third, at 0.375 s, would land on
    // 1.15 without the stop at 1.0.
    const std::vector<float> expectedUp{0.4f + 0.6f * 0.125f / 0.3f, 0.4f + 0.6f * 0.25f / 0.3f, 1.0f, 1.0f};
    for (size_t i = 0; i < up.size(); ++i) EXPECT_NEAR(up[i], expectedUp[i], 1e-6f) << i;
    EXPECT_EQ(library.CategoryVolume("Gameplay"), 1.0f);
}

TEST_F(Volumizer, ANewDuckingOfACategoryReplacesTheOneRunning) {
    AudioVolumizer* v = Make();
    scene.Frame(kDt);
    v->IncreaseVolume("Music");
    scene.Frame(kDt);
    v->SetVolumeLow("Music");
    Frames(4, kDt);
    EXPECT_FLOAT_EQ(library.CategoryVolume("Music"), 0.4f);

    // A slow rise followed by a quick duck: the rise must not lift the music again.
    v->musicFadeOutTime = 2.0f;
    // With 2 s the rise needs 16 frames, so after the 8 run below it would still be lifting the
    // volume if the duck had not stopped it.
    v->IncreaseVolume("Music");
    v->DecreaseVolume("Music");
    Frames(8, kDt);
    EXPECT_FLOAT_EQ(library.CategoryVolume("Music"), 0.4f);
}

}  // namespace
